// Targa writer for grey images: uncompressed 8-bit grey (type 3), the kind every Targa reader takes;
// GraphicsMagick writes 1-bit images with a depth of 1, which other readers refuse.
#pragma once

#include "imaging/codecs/pixelbuffer.h"

#include <cstdint>
#include <vector>

namespace qv::imaging::codecs {

// A one-channel image (8 or 16 bits; 16 is scaled to 8) as top-down 8-bit grey Targa.
std::vector<uint8_t> encodeGreyTga(const PixelBuffer& grey);

} // namespace qv::imaging::codecs
