// Separable Lanczos-3 and triangle resizing of 8-bit interleaved images, and the EXIF orientations as
// pixel moves.
#pragma once

#include <cstdint>
#include <optional>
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

// The filters of the direct path: GraphicsMagick's Lanczos (support 3) and Triangle (support 1).
enum class ResizeFilter { Lanczos3, Triangle };

// A rectangle of the source in pixel units, its edges between samples (x = 0 is the left edge of the
// first column); fractional where a crop box of the full photo was scaled to a reduced decode.
struct SourceWindow {
    double x = 0, y = 0, width = 0, height = 0;
};

// Scales the window of the source (all of it when none) to exactly width x height with the filter, as
// resizeLanczos3 does; the filter reads no sample outside the window's whole pixels, as it would not
// on the window cut out first.
Image8 resizeImage8(const Image8& source, int width, int height, ResizeFilter filter,
                    std::optional<SourceWindow> window = std::nullopt);

// The image turned upright from the EXIF orientation 1..8 (5..8 swap width and height).
Image8 orientImage(const Image8& source, int orientation);

} // namespace qv::imaging::codecs
