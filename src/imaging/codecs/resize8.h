// Separable Lanczos-3 resizing of 8-bit interleaved images, and the EXIF orientations as pixel moves.
#pragma once

#include <cstdint>
#include <vector>

namespace qv::imaging::codecs {

// An 8-bit image: rows top first, `channels` samples a pixel, no padding.
struct Image8 {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<uint8_t> pixels;
};

// Scales to exactly width x height with the Lanczos filter of support 3, widened by the reduction factor
// when shrinking; each output sample weighs the inputs whose centres lie within the support, the weights
// normalised to sum 1, as GraphicsMagick's resize does; the intermediate samples are clamped and
// rounded as its 16-bit ones, and the result converted to 8 bits as it converts them. The pass that
// yields fewer samples runs first.
Image8 resizeLanczos3(const Image8& source, int width, int height);

// The image turned upright from the EXIF orientation 1..8 (5..8 swap width and height).
Image8 orientImage(const Image8& source, int orientation);

} // namespace qv::imaging::codecs
