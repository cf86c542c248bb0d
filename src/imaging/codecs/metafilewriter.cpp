// Windows Metafile and WordPerfect Graphics writers that wrap one bitmap.
#include "imaging/codecs/metafilewriter.h"

#include "imaging/codecs/bmpwriter.h"
#include "imaging/codecs/codecutil.h"

#include <algorithm>
#include <string>

namespace qv::imaging::codecs {
namespace {

constexpr uint16_t kMetaSetWindowOrg = 0x020b;
constexpr uint16_t kMetaSetWindowExt = 0x020c;
constexpr uint16_t kMetaSetMapMode = 0x0103;
constexpr uint16_t kMetaSetStretchBltMode = 0x0107;
constexpr uint16_t kMetaStretchDib = 0x0f43;
constexpr uint32_t kSrcCopy = 0x00cc0020;

// Appends one metafile record: size in 16-bit words, function, parameters.
void putRecord(std::vector<uint8_t>& out, uint16_t function, const std::vector<uint16_t>& params) {
    putLe32(out, static_cast<uint32_t>(3 + params.size()));
    putLe16(out, function);
    for (uint16_t p : params)
        putLe16(out, p);
}

// WPG record header: type, then a length of one byte, or 0xFF and 16 bits, or 0xFF and 32 bits with the
// top bit of the first word set.
void putWpgRecord(std::vector<uint8_t>& out, uint8_t type, const std::vector<uint8_t>& data) {
    out.push_back(type);
    const size_t n = data.size();
    if (n < 0xff) {
        out.push_back(static_cast<uint8_t>(n));
    } else if (n < 0x8000) {
        out.push_back(0xff);
        putLe16(out, static_cast<uint32_t>(n));
    } else {
        if (n > 0x7fffffffu) throw CodecError("WPG: the image is too large");
        out.push_back(0xff);
        putLe16(out, static_cast<uint32_t>((n >> 16) | 0x8000));
        putLe16(out, static_cast<uint32_t>(n & 0xffff));
    }
    out.insert(out.end(), data.begin(), data.end());
}

// WPG bitmap rows: a byte 0x80|n repeats the next byte n times, a byte n (1..127) copies n bytes.
void wpgRleRow(std::vector<uint8_t>& out, const uint8_t* row, int width) {
    int x = 0;
    while (x < width) {
        int run = 1;
        while (x + run < width && run < 127 && row[x + run] == row[x])
            ++run;
        if (run >= 3) {
            out.push_back(static_cast<uint8_t>(0x80 | run));
            out.push_back(row[x]);
            x += run;
            continue;
        }
        int end = x + 1;
        while (end < width && end - x < 127) {
            if (end + 2 < width && row[end] == row[end + 1] && row[end] == row[end + 2]) break;
            ++end;
        }
        out.push_back(static_cast<uint8_t>(end - x));
        out.insert(out.end(), row + x, row + end);
        x = end;
    }
}

} // namespace

std::vector<uint8_t> encodeWmf(const PixelBuffer& image) {
    validate(image, "WMF");
    if (image.width > 32767 || image.height > 32767)
        throw CodecError("WMF: a metafile holds at most 32767 pixels on a side");
    const std::vector<uint8_t> dib = makeDib(image, false);
    const auto w = static_cast<uint16_t>(image.width);
    const auto h = static_cast<uint16_t>(image.height);

    std::vector<uint8_t> out;
    // Placeable header: key, handle, bounding box, units per inch, reserved, checksum of the first ten words.
    putLe32(out, 0x9ac6cdd7);
    putLe16(out, 0);
    putLe16(out, 0);
    putLe16(out, 0);
    putLe16(out, w);
    putLe16(out, h);
    putLe16(out, 96);
    putLe32(out, 0);
    uint16_t checksum = 0;
    for (size_t i = 0; i < 20; i += 2)
        checksum ^= static_cast<uint16_t>(out[i] | (out[i + 1] << 8));
    putLe16(out, checksum);

    const size_t headerAt = out.size();
    putLe16(out, 1);      // in memory
    putLe16(out, 9);      // header size in words
    putLe16(out, 0x0300); // Windows 3.0 metafile
    putLe32(out, 0);      // total size in words, patched below
    putLe16(out, 0);      // no objects
    putLe32(out, 0);      // largest record in words, patched below
    putLe16(out, 0);

    putRecord(out, kMetaSetMapMode, {8}); // MM_ANISOTROPIC: the window maps onto the placeable box
    putRecord(out, kMetaSetWindowOrg, {0, 0});
    putRecord(out, kMetaSetWindowExt, {h, w});
    putRecord(out, kMetaSetStretchBltMode, {3}); // COLORONCOLOR
    const size_t stretchWords = 3 + 2 + 9 + (dib.size() + 1) / 2;
    putLe32(out, static_cast<uint32_t>(stretchWords));
    putLe16(out, kMetaStretchDib);
    putLe32(out, kSrcCopy);
    // Parameters in the record's order: colour usage, source height, width, y, x, destination height,
    // width, y, x.
    for (uint16_t p : {uint16_t{0}, h, w, uint16_t{0}, uint16_t{0}, h, w, uint16_t{0}, uint16_t{0}})
        putLe16(out, p);
    out.insert(out.end(), dib.begin(), dib.end());
    if (dib.size() & 1) out.push_back(0);
    putRecord(out, 0x0000, {}); // end of file

    const size_t words = (out.size() - headerAt) / 2;
    patchLe32(out, headerAt + 6, static_cast<uint32_t>(words));
    // The largest-record field is 16+16 bits in the file: low word first, as patchLe32 writes.
    patchLe32(out, headerAt + 12, static_cast<uint32_t>(stretchWords));
    return out;
}

std::vector<uint8_t> encodeWpg(const IndexedImage& image) {
    validate(image, "WPG");
    if (image.width > 65535 || image.height > 65535)
        throw CodecError("WPG: a WPG bitmap holds at most 65535 pixels on a side");
    std::vector<uint8_t> out{0xff, 'W', 'P', 'C'};
    putLe32(out, 16);    // offset of the first record
    out.push_back(1);    // product type: WordPerfect
    out.push_back(0x16); // file type: graphics
    out.push_back(1);    // major version
    out.push_back(0);    // minor version
    putLe16(out, 0);     // not encrypted
    putLe16(out, 0);

    // Start record: version, flags, picture size in WPG units (1200 to the inch; pixels at 96 dpi).
    auto units = [](int px) {
        return static_cast<uint32_t>(std::min<int64_t>(int64_t{px} * 1200 / 96, 65535));
    };
    std::vector<uint8_t> start{1, 0};
    putLe16(start, units(image.width));
    putLe16(start, units(image.height));
    putWpgRecord(out, 0x0f, start);

    std::vector<uint8_t> map;
    putLe16(map, 0);
    putLe16(map, 256);
    for (size_t i = 0; i < 256; ++i) {
        const Rgb8 c = i < image.palette.size() ? image.palette[i] : Rgb8{};
        map.push_back(c.r);
        map.push_back(c.g);
        map.push_back(c.b);
    }
    putWpgRecord(out, 0x0e, map);

    std::vector<uint8_t> bitmap;
    putLe16(bitmap, static_cast<uint32_t>(image.width));
    putLe16(bitmap, static_cast<uint32_t>(image.height));
    putLe16(bitmap, 8);
    putLe16(bitmap, 96);
    putLe16(bitmap, 96);
    for (int y = 0; y < image.height; ++y)
        wpgRleRow(bitmap, image.indices.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width),
                  image.width);
    putWpgRecord(out, 0x0b, bitmap);
    putWpgRecord(out, 0x10, {});
    return out;
}

} // namespace qv::imaging::codecs
