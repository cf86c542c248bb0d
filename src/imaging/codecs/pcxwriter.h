// PCX and DCX writers following ZSoft's format description: version 5, run-length encoding 1, even
// BytesPerLine; 8-bit palette images with the 256-colour palette at the end, RGB as three planes.
#pragma once

#include "imaging/codecs/indexedimage.h"
#include "imaging/codecs/pixelbuffer.h"

#include <cstdint>
#include <vector>

namespace qv::imaging::codecs {

// An RGB image (3 channels, 8 bits; alpha is not part of PCX, so flatten first) as 24-bit PCX.
std::vector<uint8_t> encodePcx(const PixelBuffer& rgb, int dpi = 96);
// A palette image as 8-bit PCX with its palette.
std::vector<uint8_t> encodePcx(const IndexedImage& image, int dpi = 96);
// PCX files as the pages of one DCX file (at most 1023).
std::vector<uint8_t> encodeDcx(const std::vector<std::vector<uint8_t>>& pcxPages);

} // namespace qv::imaging::codecs
