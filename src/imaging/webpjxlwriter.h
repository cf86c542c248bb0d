// WebP and JPEG XL encoding through libwebp/libwebpmux and libjxl directly: GM's coders write quality 90
// only, cannot write JPEG XL with alpha, label every JPEG XL as sRGB and name WebP's XMP chunk wrongly.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qv::imaging {

struct ModernWriteOptions {
    int quality = 90;              // 1..100 lossy quality; 100 writes lossless
    std::span<const uint8_t> exif; // with or without the "Exif\0\0" header
    std::span<const uint8_t> icc;
    std::span<const uint8_t> xmp;
    int orientation = 1; // JPEG XL: the codestream's orientation (1..8), which its readers apply
};

// pixels: 8-bit RGB (channels 3) or RGBA (4), row-major. Throws std::runtime_error.
std::vector<uint8_t> encodeWebp(std::span<const uint8_t> pixels, int width, int height, int channels,
                                const ModernWriteOptions& options);

// pixels: samples of bits 8 or 16 (native byte order for 16), row-major, channels 1 grey, 2 grey+alpha,
// 3 RGB or 4 RGBA. Throws std::runtime_error.
std::vector<uint8_t> encodeJxl(std::span<const uint8_t> pixels, int width, int height, int channels, int bits,
                               const ModernWriteOptions& options);

} // namespace qv::imaging
