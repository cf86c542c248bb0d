// Reader for bitmap-only Windows Metafiles (such as encodeWmf writes): the pixels of the one DIB inside,
// exactly, where a metafile renderer would resample them.
#pragma once

#include "imaging/codecs/losslessjpeg.h"
#include "imaging/codecs/pixelbuffer.h"

#include <cstdint>
#include <span>

namespace qv::imaging::codecs {

// True when the metafile (placeable or not) draws nothing but one StretchDIB or DIBStretchBlt record
// with an uncompressed DIB; other metafiles are for a full renderer.
bool isBitmapMetafile(std::span<const uint8_t> data);

// The bitmap of such a metafile as 8-bit RGB at the DIB's own size. CodecError for anything else,
// including metafiles with vector drawing, compressed DIBs and images over maxPixels.
PixelBuffer decodeBitmapMetafile(std::span<const uint8_t> data, size_t maxPixels = kDefaultMaxPixels);

// An uncompressed packed DIB (BITMAPINFOHEADER or later header, 1/4/8/24/32 bits) as 8-bit RGB.
PixelBuffer decodeDib(std::span<const uint8_t> dib, size_t maxPixels = kDefaultMaxPixels);

} // namespace qv::imaging::codecs
