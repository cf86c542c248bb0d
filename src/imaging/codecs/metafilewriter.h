// Writers for the two vector formats we only ever fill with one bitmap: Windows Metafile and WordPerfect
// Graphics.
#pragma once

#include "imaging/codecs/indexedimage.h"
#include "imaging/codecs/pixelbuffer.h"

#include <cstdint>
#include <vector>

namespace qv::imaging::codecs {

// A placeable Windows Metafile (Aldus header, 96 units to the inch so one unit is one pixel at 96 dpi)
// whose single drawing record is a StretchDIB of the image as a 24-bit DIB; alpha is dropped.
// Sides above 32767 pixels raise CodecError (the header's coordinates are 16-bit).
std::vector<uint8_t> encodeWmf(const PixelBuffer& image);

// A WordPerfect Graphics 1.0 file (the 5.x format): start record, colour map, one 8-bit bitmap record
// (type 1) with run-length encoded rows, end record. Sides above 65535 pixels raise CodecError.
std::vector<uint8_t> encodeWpg(const IndexedImage& image);

} // namespace qv::imaging::codecs
