// Windows bitmap writers: packed DIBs and BMP files, uncompressed, RLE8 and RLE4.
#include "imaging/codecs/bmpwriter.h"

#include "imaging/codecs/codecutil.h"

#include <algorithm>
#include <string>

namespace qv::imaging::codecs {
namespace {

constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kPelsPerMeter96Dpi = 3780;

void putInfoHeader(std::vector<uint8_t>& out, int width, int height, int bitCount, uint32_t compression,
                   uint32_t imageSize, uint32_t colorsUsed) {
    putLe32(out, kInfoHeaderSize);
    putLe32(out, static_cast<uint32_t>(width));
    putLe32(out, static_cast<uint32_t>(height)); // positive: rows bottom-up
    putLe16(out, 1);
    putLe16(out, static_cast<uint32_t>(bitCount));
    putLe32(out, compression);
    putLe32(out, imageSize);
    putLe32(out, kPelsPerMeter96Dpi);
    putLe32(out, kPelsPerMeter96Dpi);
    putLe32(out, colorsUsed);
    putLe32(out, 0);
}

size_t rowBytes(int width, int bitCount) {
    return ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
}

// How many indices from i on equal row[i], at most 255 (the longest run one RLE pair can hold).
int equalRun(const uint8_t* row, int width, int i) {
    int n = 1;
    while (i + n < width && n < 255 && row[i + n] == row[i])
        ++n;
    return n;
}

// RLE8 or RLE4 of one row. Runs of one repeated index (two or more in RLE8, three or more in RLE4)
// become (count, index), the index twice in a byte for RLE4; mixed stretches of three or more indices
// go in absolute mode (0, n, indices one or two a byte, padded to a 16-bit boundary), shorter ones as
// runs of one. A stretch ends where a run long enough to be worth its own pair starts.
void rleRow(std::vector<uint8_t>& out, const uint8_t* row, int width, bool rle4) {
    const int minRun = rle4 ? 3 : 2;
    const int longestStretch = rle4 ? 252 : 255;
    const auto packed = [&](uint8_t first, uint8_t second) {
        return rle4 ? static_cast<uint8_t>((first << 4) | second) : first;
    };
    int x = 0;
    while (x < width) {
        const int run = equalRun(row, width, x);
        if (run >= minRun) {
            out.push_back(static_cast<uint8_t>(run));
            out.push_back(packed(row[x], row[x]));
            x += run;
            continue;
        }
        int end = x + 1;
        while (end < width && end - x < longestStretch && equalRun(row, width, end) <= minRun)
            ++end;
        const int n = end - x;
        if (n < 3) {
            for (int i = x; i < end; ++i) {
                out.push_back(1);
                out.push_back(packed(row[i], 0));
            }
        } else {
            out.push_back(0);
            out.push_back(static_cast<uint8_t>(n));
            const size_t start = out.size();
            for (int i = x; i < end; i += rle4 ? 2 : 1)
                out.push_back(packed(row[i], rle4 && i + 1 < end ? row[i + 1] : 0));
            if ((out.size() - start) & 1) out.push_back(0);
        }
        x = end;
    }
    out.push_back(0);
    out.push_back(0); // end of line
}

} // namespace

std::vector<uint8_t> makeDib(const PixelBuffer& image, bool keepAlpha) {
    validate(image, "BMP");
    const bool alpha = keepAlpha && image.hasAlpha();
    const int bitCount = alpha ? 32 : 24;
    const size_t stride = rowBytes(image.width, bitCount);
    const size_t size = stride * static_cast<size_t>(image.height);
    if (size > 0xffffffffu - 1024) throw CodecError("BMP: the image is too large for a bitmap file");
    std::vector<uint8_t> out;
    out.reserve(kInfoHeaderSize + size);
    putInfoHeader(out, image.width, image.height, bitCount, 0, static_cast<uint32_t>(size), 0);
    for (int y = image.height - 1; y >= 0; --y) {
        const size_t rowStart = out.size();
        for (int x = 0; x < image.width; ++x) {
            const Rgba8 p = pixel8(image, x, y);
            out.push_back(p.b);
            out.push_back(p.g);
            out.push_back(p.r);
            if (alpha) out.push_back(p.a);
        }
        out.resize(rowStart + stride, 0);
    }
    return out;
}

std::vector<uint8_t> makeIndexedDib(const IndexedImage& image, BmpCompression compression) {
    validate(image, "BMP");
    const size_t colors = image.palette.size();
    if (compression == BmpCompression::Rle4 && colors > 16)
        throw CodecError("BMP: RLE4 needs at most 16 colours, the image has " + std::to_string(colors));
    int bitCount = 8;
    if (compression == BmpCompression::Rle4)
        bitCount = 4;
    else if (compression == BmpCompression::None)
        bitCount = colors <= 2 ? 1 : (colors <= 16 ? 4 : 8);

    std::vector<uint8_t> bits;
    const int w = image.width;
    for (int y = image.height - 1; y >= 0; --y) {
        const uint8_t* row = image.indices.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        if (compression != BmpCompression::None) {
            rleRow(bits, row, w, compression == BmpCompression::Rle4);
        } else {
            const size_t start = bits.size();
            bits.resize(start + rowBytes(w, bitCount), 0);
            for (int x = 0; x < w; ++x) {
                const size_t bit = static_cast<size_t>(x) * static_cast<size_t>(bitCount);
                bits[start + bit / 8] |= static_cast<uint8_t>(row[x] << (8 - bitCount - bit % 8));
            }
        }
    }
    if (compression != BmpCompression::None) {
        bits.push_back(0);
        bits.push_back(1); // end of bitmap
    }
    if (bits.size() > 0xffffffffu - 2048) throw CodecError("BMP: the image is too large for a bitmap file");
    const uint32_t code =
        compression == BmpCompression::Rle8 ? 1 : (compression == BmpCompression::Rle4 ? 2 : 0);
    std::vector<uint8_t> out;
    out.reserve(kInfoHeaderSize + colors * 4 + bits.size());
    putInfoHeader(out, w, image.height, bitCount, code, static_cast<uint32_t>(bits.size()),
                  static_cast<uint32_t>(colors));
    for (const Rgb8& c : image.palette) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    out.insert(out.end(), bits.begin(), bits.end());
    return out;
}

std::vector<uint8_t> dibToBmp(const std::vector<uint8_t>& dib) {
    if (dib.size() < kInfoHeaderSize) throw CodecError("BMP: invalid bitmap header");
    const uint32_t headerSize =
        dib[0] | (dib[1] << 8) | (dib[2] << 16) | (static_cast<uint32_t>(dib[3]) << 24);
    const uint32_t colors =
        dib[32] | (dib[33] << 8) | (dib[34] << 16) | (static_cast<uint32_t>(dib[35]) << 24);
    std::vector<uint8_t> out;
    out.reserve(14 + dib.size());
    out.push_back('B');
    out.push_back('M');
    putLe32(out, static_cast<uint32_t>(14 + dib.size()));
    putLe32(out, 0);
    putLe32(out, 14 + headerSize + colors * 4); // offset of the pixel data
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

std::vector<uint8_t> encodeBmp(const PixelBuffer& image) {
    return dibToBmp(makeDib(image, true));
}

std::vector<uint8_t> encodeBmp(const IndexedImage& image, BmpCompression compression) {
    return dibToBmp(makeIndexedDib(image, compression));
}

} // namespace qv::imaging::codecs
