// Reader for uncompressed and run-length Targa files holding grey or true colour (types 2, 3, 10, 11):
// GraphicsMagick's TGA coder refuses grey images with alpha, ignores the right-to-left origin bit and
// drops the fourth byte of 32-bit pixels. Needs no GraphicsMagick, so it can be fuzzed.
#pragma once

#include "imaging/codecs/pixelbuffer.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace qv::imaging {

// True when the header is one this reader takes: grey (type 3 raw or 11 RLE) of 8 bits, or of 16 bits
// holding grey and an 8-bit alpha; true colour (type 2 raw or 10 RLE) of 24 or 32 bits.
bool isOwnTga(std::span<const uint8_t> data);

// The image, top row first and left column first: 8-bit grey (1 channel), grey+alpha (2), RGB (3) or
// RGBA (4). A 32-bit image carries alpha when its header says so or when its fourth bytes are not all
// zero (many writers leave the alpha bit count at 0). CodecError for any other Targa, a truncated or
// malformed body, and images over maxPixels.
PixelBuffer decodeTga(std::span<const uint8_t> data, size_t maxPixels);

} // namespace qv::imaging
