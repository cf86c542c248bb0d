// A small PNG writer on zlib: IHDR, one IDAT with the Paeth filter on every row, IEND.
#include "pngwriter.h"

#include "codecutil.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qv::imaging::codecs {
namespace {

void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    putBe32(out, static_cast<uint32_t>(data.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
    putBe32(out, static_cast<uint32_t>(crc));
}

uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

// A text chunk whose keyword says it holds EXIF or XMP.
bool isMetadataText(std::span<const uint8_t> chunk) {
    const std::string keyword(chunk.begin(), std::find(chunk.begin(), chunk.end(), uint8_t(0)));
    return keyword == "XML:com.adobe.xmp" || keyword == "Raw profile type exif" ||
           keyword == "Raw profile type xmp" || keyword == "Raw profile type APP1";
}

} // namespace

std::vector<uint8_t> withPngMetadata(const std::vector<uint8_t>& png, std::span<const uint8_t> exif,
                                     std::span<const uint8_t> xmp) {
    if (exif.size() >= 6 && std::memcmp(exif.data(), "Exif\0\0", 6) == 0) exif = exif.subspan(6);
    if (png.size() < 8) throw CodecError("not a PNG file");
    std::vector<uint8_t> out(png.begin(), png.begin() + 8);
    size_t at = 8;
    bool added = false;
    while (at + 12 <= png.size()) {
        const size_t len =
            size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
        if (len > png.size() - at - 12) throw CodecError("the PNG file is truncated");
        const std::string type(png.begin() + ptrdiff_t(at + 4), png.begin() + ptrdiff_t(at + 8));
        const std::span<const uint8_t> data(png.data() + at + 8, len);
        if (type == "IDAT" && !added) {
            if (!exif.empty()) putChunk(out, "eXIf", std::vector<uint8_t>(exif.begin(), exif.end()));
            if (!xmp.empty()) {
                static const char keyword[] = "XML:com.adobe.xmp";
                std::vector<uint8_t> text(keyword, keyword + sizeof keyword); // with its NUL
                text.insert(text.end(), {0, 0, 0, 0}); // uncompressed, no language, no translated keyword
                text.insert(text.end(), xmp.begin(), xmp.end());
                putChunk(out, "iTXt", text);
            }
            added = true;
        }
        const bool drop =
            type == "eXIf" || ((type == "iTXt" || type == "zTXt" || type == "tEXt") && isMetadataText(data));
        if (!drop) out.insert(out.end(), png.begin() + ptrdiff_t(at), png.begin() + ptrdiff_t(at + 12 + len));
        at += 12 + len;
    }
    return out;
}

std::vector<uint8_t> encodePng(const PixelBuffer& image) {
    validate(image, "PNG");
    const bool alpha = image.hasAlpha();
    const size_t bpp = alpha ? 4 : 3;
    const size_t stride = static_cast<size_t>(image.width) * bpp;
    std::vector<uint8_t> raw, prev(stride, 0), cur(stride);
    raw.reserve((stride + 1) * static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgba8 p = pixel8(image, x, y);
            uint8_t* d = cur.data() + static_cast<size_t>(x) * bpp;
            d[0] = p.r;
            d[1] = p.g;
            d[2] = p.b;
            if (alpha) d[3] = p.a;
        }
        raw.push_back(4); // Paeth filter
        for (size_t i = 0; i < stride; ++i) {
            const int a = i >= bpp ? cur[i - bpp] : 0;
            const int c = i >= bpp ? prev[i - bpp] : 0;
            raw.push_back(static_cast<uint8_t>(cur[i] - paeth(a, prev[i], c)));
        }
        prev.swap(cur);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
        throw CodecError("PNG: compression failed");
    packed.resize(packedSize);

    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    putBe32(ihdr, static_cast<uint32_t>(image.width));
    putBe32(ihdr, static_cast<uint32_t>(image.height));
    ihdr.push_back(8);
    ihdr.push_back(alpha ? 6 : 2);
    ihdr.push_back(0);
    ihdr.push_back(0);
    ihdr.push_back(0);
    putChunk(out, "IHDR", ihdr);
    putChunk(out, "IDAT", packed);
    putChunk(out, "IEND", {});
    return out;
}

} // namespace qv::imaging::codecs
