// Processing-area helpers (run an operation on a rectangle only) and the raster operations of the
// drawing modes (combine a drawn shape's pen colour with the pixels under it).
#pragma once

#include "imaging/codecs/pixelbuffer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace qv::imaging::codecs {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const Rect&) const = default;
};

// The part of the rectangle that lies inside a width x height image (empty when none does).
Rect clipToImage(const Rect& area, int width, int height);

// A copy of the pixels inside the area (clipped to the image); CodecError when nothing is left.
PixelBuffer cropRegion(const PixelBuffer& image, const Rect& area);

// Copies src into dst with its top-left corner at (x, y); parts outside dst are dropped. Both buffers
// must have the same channels and depth.
void pasteRegion(PixelBuffer& dst, const PixelBuffer& src, int x, int y);

// Runs an operation that keeps the image size on the area only: crop, operate, paste back. Pixels
// outside the area are untouched; neighbourhood filters see the area's own edge as the image edge.
// An area that covers the whole image runs the operation directly.
void applyToArea(PixelBuffer& image, const Rect& area, const std::function<void(PixelBuffer&)>& op);

// Raster operations of the drawing modes, numbered as the classic two-operand pen modes: P is the pen
// colour, D the pixel under it, combined bit by bit at the buffer's depth.
enum class RasterOp {
    Black = 1,        // 0
    NotMergePen = 2,  // NOT (P OR D)
    MaskNotPen = 3,   // D AND NOT P
    NotCopyPen = 4,   // NOT P
    MaskPenNot = 5,   // P AND NOT D
    Invert = 6,       // NOT D
    XorPen = 7,       // P XOR D
    NotMaskPen = 8,   // NOT (P AND D)
    MaskPen = 9,      // P AND D
    NotXorPen = 10,   // NOT (P XOR D)
    Nop = 11,         // D
    MergeNotPen = 12, // D OR NOT P
    CopyPen = 13,     // P (normal drawing)
    MergePenNot = 14, // P OR NOT D
    MergePen = 15,    // P OR D
    White = 16,       // all ones
};

// Combines a shape into the image: coverage holds one value 0..255 per pixel (the shape rendered
// antialiased, 0 = outside), pen one sample per colour channel at the buffer's depth. Each covered pixel
// becomes rop(pen, pixel), blended by its coverage. Alpha is left alone. Mode numbers outside 1..16 raise
// std::invalid_argument.
void applyRasterOp(PixelBuffer& image, const std::vector<uint8_t>& coverage, const std::vector<uint16_t>& pen,
                   int mode);

} // namespace qv::imaging::codecs
