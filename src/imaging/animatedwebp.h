// Animated WebP through libwebpdemux: GraphicsMagick's WebP coder returns no data for animations.
#pragma once

#include "imaging/codecs/pixelbuffer.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace qv::imaging {

// True for a WebP file with the animation flag in its VP8X header.
bool isAnimatedWebp(std::span<const uint8_t> data);

// Frame `frame` (0 = the first) as shown, composed on the canvas: 8-bit RGBA, CodecError for a damaged
// file, a missing frame or a canvas over maxPixels. 8-bit RGB when the frame is opaque.
PixelBuffer decodeAnimatedWebp(std::span<const uint8_t> data, int frame, size_t maxPixels);

} // namespace qv::imaging
