// Windows icon writer: one image per file, PNG-compressed at 256 pixels, a 32-bit DIB with mask otherwise.
#pragma once

#include "imaging/codecs/pixelbuffer.h"

#include <cstdint>
#include <vector>

namespace qv::imaging::codecs {

inline constexpr int kMaxIconSide = 256;

// Writes an .ico holding the image. A side of 256 pixels gets a PNG payload (as current systems
// expect); smaller icons get a 32-bit BGRA DIB of double height with a 1-bit AND mask (transparent
// where alpha is below half), which every reader of icons understands. Sides above 256 raise CodecError:
// the caller scales the image first if it wants an icon of a large picture.
std::vector<uint8_t> encodeIco(const PixelBuffer& image);

} // namespace qv::imaging::codecs
