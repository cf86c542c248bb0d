// Four-corner (projective) warp with bilinear sampling, and the corner sets of a one-edge perspective.
#pragma once

#include "imaging/codecs/pixelbuffer.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qv::imaging::codecs {

struct PointD {
    double x = 0;
    double y = 0;
};

// Moves the image's corners to the given points (top-left, top-right, bottom-right, bottom-left) and
// maps the inside by the projective transform they define. Coordinates are pixel edges: (0,0) is the
// top-left edge of the top-left pixel, (width,height) the bottom-right edge of the bottom-right pixel, so
// the corners (0,0), (w,0), (w,h), (0,h) leave the image unchanged. The result has the source's size;
// what falls outside the warped image is `background` (one sample per channel, at the buffer's depth),
// and pixels on the warped image's edge blend the two by coverage, so slanted edges are antialiased.
// Three corners on one line raise std::invalid_argument.
PixelBuffer warpCorners(const PixelBuffer& image, const std::array<PointD, 4>& corners,
                        const std::vector<uint16_t>& background);

// Corners that narrow one edge: edge 0 top, 1 bottom, 2 left, 3 right, shortened by `percent` (0..99)
// of its length, half at each end, the opposite edge unchanged.
std::array<PointD, 4> perspectiveCorners(int width, int height, int edge, int percent);

} // namespace qv::imaging::codecs
