// Reader for bitmap-only Windows Metafiles and uncompressed packed DIBs.
#include "imaging/codecs/metafilereader.h"

#include <array>
#include <string>

namespace qv::imaging::codecs {
namespace {

[[noreturn]] void fail(const std::string& reason) {
    throw CodecError("WMF: " + reason);
}

uint16_t le16(std::span<const uint8_t> d, size_t p) {
    return static_cast<uint16_t>(d[p] | (d[p + 1] << 8));
}
uint32_t le32(std::span<const uint8_t> d, size_t p) {
    return le16(d, p) | (static_cast<uint32_t>(le16(d, p + 2)) << 16);
}

constexpr uint16_t kStretchDib = 0x0f43;
constexpr uint16_t kDibStretchBlt = 0x0b41;

// Records that only set drawing state; a bitmap-only metafile may hold any of them.
bool isStateRecord(uint16_t f) {
    static constexpr std::array<uint16_t, 22> kState{
        0x0103, 0x0102, 0x0104, 0x0105, 0x0106, 0x0107, 0x0108, 0x012e, 0x001e, 0x0127, 0x0201,
        0x0209, 0x020b, 0x020c, 0x020d, 0x020e, 0x0211, 0x0212, 0x0410, 0x0412, 0x0626, 0x0231};
    for (uint16_t s : kState)
        if (s == f) return true;
    return false;
}

// Finds the DIB of the one bitmap record; throws when the metafile is anything else.
std::span<const uint8_t> findDib(std::span<const uint8_t> data) {
    size_t pos = 0;
    if (data.size() >= 22 && le32(data, 0) == 0x9ac6cdd7) pos = 22; // placeable header
    if (data.size() < pos + 18) fail("the metafile header is missing");
    const uint16_t type = le16(data, pos);
    if ((type != 1 && type != 2) || le16(data, pos + 2) != 9) fail("not a Windows Metafile");
    pos += 18;
    std::span<const uint8_t> dib;
    while (pos + 6 <= data.size()) {
        const uint64_t words = le32(data, pos);
        const uint16_t function = le16(data, pos + 4);
        if (function == 0) break; // end of file
        if (words < 3 || words * 2 > data.size() - pos) fail("a record is truncated");
        const auto record = data.subspan(pos, static_cast<size_t>(words * 2));
        pos += record.size();
        if (isStateRecord(function)) continue;
        size_t params = 0;
        if (function == kStretchDib && record.size() > 6 + 22)
            params = 22; // raster op, colour usage, source and destination rectangles
        else if (function == kDibStretchBlt && record.size() > 6 + 20)
            params = 20; // raster op, source and destination rectangles
        else
            fail("the metafile draws more than one bitmap");
        if (!dib.empty()) fail("the metafile draws more than one bitmap");
        if (function == kStretchDib && le16(record, 10) != 0) fail("the bitmap uses palette indices");
        dib = record.subspan(6 + params);
    }
    if (dib.empty()) fail("the metafile holds no bitmap");
    return dib;
}

} // namespace

PixelBuffer decodeDib(std::span<const uint8_t> dib, size_t maxPixels) {
    if (dib.size() < 40) fail("the bitmap header is truncated");
    const uint32_t headerSize = le32(dib, 0);
    if (headerSize < 40 || headerSize > dib.size()) fail("invalid bitmap header");
    const auto width = static_cast<int32_t>(le32(dib, 4));
    const auto rawHeight = static_cast<int32_t>(le32(dib, 8));
    const uint16_t bitCount = le16(dib, 14);
    const uint32_t compression = le32(dib, 16);
    uint32_t colors = le32(dib, 32);
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) fail("invalid bitmap size");
    const bool topDown = rawHeight < 0;
    const int32_t height = topDown ? -rawHeight : rawHeight;
    if (compression != 0) fail("compressed bitmaps are not supported");
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        fail("unsupported bit depth " + std::to_string(bitCount));
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    if (pixels > maxPixels) fail("the bitmap has more pixels than the limit of " + std::to_string(maxPixels));
    if (bitCount <= 8 && (colors == 0 || colors > (1u << bitCount))) colors = 1u << bitCount;
    if (bitCount > 8) colors = 0;
    const uint64_t paletteAt = headerSize;
    const uint64_t bitsAt = paletteAt + uint64_t(colors) * 4;
    const uint64_t stride = ((uint64_t(width) * bitCount + 31) / 32) * 4;
    if (bitsAt + stride * uint64_t(height) > dib.size()) fail("the bitmap data is truncated");

    PixelBuffer out(width, height, 3, 8);
    for (int32_t row = 0; row < height; ++row) {
        const int32_t y = topDown ? row : height - 1 - row;
        const size_t base = static_cast<size_t>(bitsAt + stride * uint64_t(row));
        for (int32_t x = 0; x < width; ++x) {
            uint8_t r, g, b;
            if (bitCount <= 8) {
                const size_t bit = static_cast<size_t>(x) * bitCount;
                const uint8_t byte = dib[base + bit / 8];
                const uint32_t index = (byte >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
                // An index past the colour table is black, as Windows draws it.
                if (index >= colors) {
                    r = g = b = 0;
                } else {
                    const size_t p = static_cast<size_t>(paletteAt) + index * 4;
                    b = dib[p], g = dib[p + 1], r = dib[p + 2];
                }
            } else {
                const size_t p = base + static_cast<size_t>(x) * (bitCount / 8);
                b = dib[p], g = dib[p + 1], r = dib[p + 2];
            }
            out.at(x, y, 0) = r;
            out.at(x, y, 1) = g;
            out.at(x, y, 2) = b;
        }
    }
    return out;
}

bool isBitmapMetafile(std::span<const uint8_t> data) {
    try {
        const auto dib = findDib(data);
        return dib.size() >= 40 && le32(dib, 16) == 0;
    } catch (const CodecError&) {
        return false;
    }
}

PixelBuffer decodeBitmapMetafile(std::span<const uint8_t> data, size_t maxPixels) {
    return decodeDib(findDib(data), maxPixels);
}

} // namespace qv::imaging::codecs
