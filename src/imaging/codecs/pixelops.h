// Pixel operations GraphicsMagick lacks, on PixelBuffer: morphology, tone curves, mosaic, noise and
// an exact 3x3 convolution. Every operation works at the buffer's own depth and leaves an alpha channel
// alone unless it says otherwise. Arguments outside their documented range raise std::invalid_argument.
#pragma once

#include "imaging/codecs/pixelbuffer.h"

#include <array>
#include <cstdint>

namespace qv::imaging::codecs {

// Each colour sample becomes the largest (dilate) or smallest (erode) of its 3x3 neighbourhood, channel
// by channel; the border repeats the edge pixels. Dilate grows light areas, erode grows dark ones.
void dilate(PixelBuffer& image);
void erode(PixelBuffer& image);

// 3x3 median per colour channel (the border repeats edge pixels): removes isolated specks, keeps edges.
// Much faster than GraphicsMagick's general median filter on few cores.
void median3x3(PixelBuffer& image);

// Reduces each colour channel to `levels` evenly spaced values (2..255), 0 and full scale included.
void posterize(PixelBuffer& image, int levels);

// Parabolic tone curve: the tone `tone` (0..255 on the 8-bit scale) becomes full scale and the others
// fall off along a parabola to 0 at the farther end of the range: out = max * (1 - ((v - t) / d)^2) with
// d = max(t, max - t). 128 gives the classic arch (mid-greys bright, black and white dark); 0 gives an
// inverted, darkened curve; 255 brightens highlights and darkens shadows.
void parabolic(PixelBuffer& image, int tone);

// Replaces each block of blockSize x blockSize pixels (1 or more; blocks at the right and bottom edges
// are cut to the image) by its exact average, alpha included. 1 leaves the image unchanged.
void mosaic(PixelBuffer& image, int blockSize);

enum class NoiseType {
    Uniform = 0,    // every channel moves by a random amount up to +-amount % of full scale
    Gaussian = 1,   // normal distribution, standard deviation amount/2 % of full scale
    Impulse = 2,    // amount % of the pixels become black or white (salt and pepper)
    Monochrome = 3, // like Uniform, but one random amount for all channels of a pixel (no colour noise)
};

// Adds noise of strength `amount` (0..100). The seed makes the result repeatable.
void addNoise(PixelBuffer& image, int amount, NoiseType type, uint32_t seed);

// 3x3 convolution with the kernel as given (row by row, top left first), no normalisation: each output
// is (sum of kernel * neighbours) / divisor + bias, rounded to nearest and clipped. The bias is on the
// 8-bit scale (scaled to the buffer's depth). A divisor of 0 is refused. The border repeats edge pixels.
void matrix(PixelBuffer& image, const std::array<int, 9>& kernel, int divisor, int bias);

} // namespace qv::imaging::codecs
