// The PNG writer for the PNG payload of 256-pixel icons (8-bit RGB or RGBA).
#pragma once

#include "imaging/codecs/pixelbuffer.h"

#include <cstdint>
#include <vector>

namespace qv::imaging::codecs {

// Writes the image at 8 bits per sample: RGBA when it has alpha, RGB otherwise (grey becomes RGB).
std::vector<uint8_t> encodePng(const PixelBuffer& image);

} // namespace qv::imaging::codecs
