// Targa reader for grey and true-colour images: 18-byte header, optional ID field and colour map
// (skipped), then raw or run-length packets of 1-, 2-, 3- or 4-byte pixels (grey[+alpha] or BGR[A]).
#include "imaging/tgareader.h"

#include <string>

namespace qv::imaging {

namespace {

struct TgaHeader {
    size_t dataOffset = 0;
    int type = 0;
    int width = 0;
    int height = 0;
    int depth = 0;
    int alphaBits = 0;
    bool topDown = false;
    bool rightToLeft = false;
    bool colour() const { return type == 2 || type == 10; }
    bool rle() const { return type >= 9; }
};

int u16(std::span<const uint8_t> d, size_t at) {
    return d[at] | d[at + 1] << 8;
}

bool readHeader(std::span<const uint8_t> d, TgaHeader& h) {
    if (d.size() < 18) return false;
    h.type = d[2];
    if ((h.type != 2 && h.type != 3 && h.type != 10 && h.type != 11) || d[1] > 1) return false;
    h.width = u16(d, 12);
    h.height = u16(d, 14);
    h.depth = d[16];
    h.alphaBits = d[17] & 0x0F;
    h.rightToLeft = (d[17] & 0x10) != 0;
    h.topDown = (d[17] & 0x20) != 0;
    if (h.colour() ? (h.depth != 24 && h.depth != 32)
                   : (h.depth != 8 && !(h.depth == 16 && (h.alphaBits == 8 || h.alphaBits == 0))))
        return false;
    // A colour map may be present even without colour-mapped pixels; it is skipped.
    const size_t mapBytes = d[1] ? size_t(u16(d, 5)) * size_t((d[7] + 7) / 8) : 0;
    h.dataOffset = 18 + size_t(d[0]) + mapBytes;
    return true;
}

} // namespace

bool isOwnTga(std::span<const uint8_t> data) {
    TgaHeader h;
    return readHeader(data, h);
}

PixelBuffer decodeTga(std::span<const uint8_t> data, size_t maxPixels) {
    TgaHeader h;
    if (!readHeader(data, h)) throw CodecError("not a grey or true-colour Targa file");
    if (h.width == 0 || h.height == 0) throw CodecError("the Targa file holds no image");
    const size_t pixels = size_t(h.width) * size_t(h.height);
    if (pixels > maxPixels)
        throw CodecError("the image is too large (" + std::to_string(h.width) + " x " +
                         std::to_string(h.height) + " pixels; the limit is " + std::to_string(maxPixels) +
                         " pixels)");
    if (h.dataOffset > data.size()) throw CodecError("the Targa file is truncated");
    const size_t bytesPerPixel = size_t(h.depth / 8);
    // A run-length body is at least one byte per 128 pixels; a raw one is complete. Checking before
    // allocating keeps a tiny file from claiming a huge image.
    const size_t body = data.size() - h.dataOffset;
    if (!h.rle() ? body < pixels * bytesPerPixel : body < (pixels + 127) / 128 * (1 + bytesPerPixel))
        throw CodecError("the Targa file is truncated");

    // Decoded with a fourth channel for 32-bit pixels; dropped at the end when it held nothing.
    const int channels = h.colour() ? (h.depth == 32 ? 4 : 3) : (h.depth == 16 ? 2 : 1);
    PixelBuffer out(h.width, h.height, channels, 8);
    size_t pos = h.dataOffset;
    size_t done = 0;
    bool anyAlpha = false;
    auto put = [&](size_t at) {
        const size_t sx = done % size_t(h.width), sy = done / size_t(h.width);
        const int x = h.rightToLeft ? h.width - 1 - int(sx) : int(sx);
        const int y = h.topDown ? int(sy) : h.height - 1 - int(sy);
        if (h.colour()) {
            out.at(x, y, 0) = data[at + 2];
            out.at(x, y, 1) = data[at + 1];
            out.at(x, y, 2) = data[at];
            if (channels == 4) {
                out.at(x, y, 3) = data[at + 3];
                anyAlpha = anyAlpha || data[at + 3] != 0;
            }
        } else {
            out.at(x, y, 0) = data[at];
            if (channels == 2) {
                out.at(x, y, 1) = data[at + 1];
                anyAlpha = anyAlpha || data[at + 1] != 0;
            }
        }
        ++done;
    };
    while (done < pixels) {
        if (!h.rle()) {
            put(pos);
            pos += bytesPerPixel;
            continue;
        }
        if (pos >= data.size()) throw CodecError("the Targa file is truncated");
        const uint8_t packet = data[pos++];
        const size_t count = size_t(packet & 0x7F) + 1;
        if (count > pixels - done) throw CodecError("a Targa run goes past the end of the image");
        if (packet & 0x80) {
            if (pos + bytesPerPixel > data.size()) throw CodecError("the Targa file is truncated");
            for (size_t i = 0; i < count; ++i)
                put(pos);
            pos += bytesPerPixel;
        } else {
            if (pos + count * bytesPerPixel > data.size()) throw CodecError("the Targa file is truncated");
            for (size_t i = 0; i < count; ++i, pos += bytesPerPixel)
                put(pos);
        }
    }
    // The fourth byte is alpha when the header counts alpha bits, or when it holds anything at all.
    const bool alpha = (channels == 2 || channels == 4) && (h.alphaBits > 0 || anyAlpha);
    if (alpha || (channels != 2 && channels != 4)) return out;
    PixelBuffer opaque(h.width, h.height, channels - 1, 8);
    for (size_t i = 0; i < pixels; ++i)
        for (int c = 0; c < channels - 1; ++c)
            opaque.samples[i * size_t(channels - 1) + size_t(c)] =
                out.samples[i * size_t(channels) + size_t(c)];
    return opaque;
}

} // namespace qv::imaging
