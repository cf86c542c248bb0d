// Colour reduction to a palette of at most 256 colours (median cut), mapping with optional
// Floyd-Steinberg dithering, and a fast count of distinct colours.
#pragma once

#include "imaging/codecs/indexedimage.h"
#include "imaging/codecs/pixelbuffer.h"

#include <cstddef>
#include <vector>

namespace qv::imaging::codecs {

struct QuantizeOptions {
    int maxColors = 256; // 2..256
    bool dither = false; // Floyd-Steinberg error diffusion
};

// Reduces the image to at most maxColors colours. An image that already has no more colours than that
// keeps them exactly (so palette formats store it losslessly); otherwise the palette comes from a median
// cut over a 15-bit histogram, each entry the mean of the pixels in its box. Works at 8 bits per channel;
// alpha is ignored (grey images give grey palettes).
IndexedImage quantize(const PixelBuffer& image, const QuantizeOptions& options = {});

// Maps the image onto a given palette (nearest colour, optionally dithered).
IndexedImage mapToPalette(const PixelBuffer& image, const std::vector<Rgb8>& palette, bool dither);

// The fixed 6 x 6 x 6 colour cube (216 colours) and an evenly spaced grey ramp of n levels (2..256).
std::vector<Rgb8> colorCubePalette();
std::vector<Rgb8> greyPalette(int levels);

// Back from a palette image to an 8-bit RGB buffer.
PixelBuffer expandIndexed(const IndexedImage& image);

// Number of distinct colours at 8 bits per channel, alpha ignored.
size_t countDistinctColors(const PixelBuffer& image);

} // namespace qv::imaging::codecs
