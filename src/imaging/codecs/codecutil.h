// Helpers shared by the codecs: shape validation, 8-bit sample access and little/big-endian byte writing.
#pragma once

#include "imaging/codecs/indexedimage.h"
#include "imaging/codecs/pixelbuffer.h"

#include <cstdint>
#include <vector>

namespace qv::imaging::codecs {

// Throws CodecError unless the buffer's size, channel count, bit depth and sample count agree.
void validate(const PixelBuffer& image, const char* what);
void validate(const IndexedImage& image, const char* what);

// A sample scaled to 0..255 whatever the buffer's depth (rounded to nearest).
inline uint8_t to8(uint32_t v, int bits) {
    if (bits == 8) return static_cast<uint8_t>(v);
    const uint32_t maxv = (1u << bits) - 1;
    return static_cast<uint8_t>((v * 255 + maxv / 2) / maxv);
}

// Red, green, blue and alpha of one pixel at 8 bits; grey images give r = g = b, no alpha gives 255.
struct Rgba8 {
    uint8_t r, g, b, a;
};
Rgba8 pixel8(const PixelBuffer& image, int x, int y);

// A copy with every sample rescaled to the given depth (1..16 bits), rounded to nearest: for example a
// 12-bit lossless JPEG to the 16 bits the engine works in, 4095 becoming 65535.
PixelBuffer rescaleDepth(const PixelBuffer& image, int bits);

// Appends integers to a byte vector in the given byte order.
void putLe16(std::vector<uint8_t>& out, uint32_t v);
void putLe32(std::vector<uint8_t>& out, uint32_t v);
void putBe16(std::vector<uint8_t>& out, uint32_t v);
void putBe32(std::vector<uint8_t>& out, uint32_t v);
void patchLe32(std::vector<uint8_t>& out, size_t at, uint32_t v);

} // namespace qv::imaging::codecs
