// Windows bitmap writers: device-independent bitmaps (the DIB inside icons and metafiles) and BMP files,
// uncompressed or run-length encoded (RLE8, RLE4) for palette images.
#pragma once

#include "imaging/codecs/indexedimage.h"
#include "imaging/codecs/pixelbuffer.h"

#include <cstdint>
#include <vector>

namespace qv::imaging::codecs {

enum class BmpCompression { None, Rle8, Rle4 };

// A packed DIB: BITMAPINFOHEADER, then the pixel rows bottom-up. With keepAlpha and an alpha channel the
// pixels are 32-bit BGRA, otherwise 24-bit BGR (alpha dropped). Grey images are written as colour.
std::vector<uint8_t> makeDib(const PixelBuffer& image, bool keepAlpha);

// A packed DIB with a colour table: 8-bit (or 4-bit with Rle4, or 1/4/8 bits uncompressed chosen by the
// palette size). Rle4 needs at most 16 colours.
std::vector<uint8_t> makeIndexedDib(const IndexedImage& image, BmpCompression compression);

// A BMP file (BITMAPFILEHEADER + DIB). Direct-colour images keep an alpha channel as 32-bit pixels.
std::vector<uint8_t> encodeBmp(const PixelBuffer& image);
std::vector<uint8_t> encodeBmp(const IndexedImage& image, BmpCompression compression = BmpCompression::None);

// Wraps a packed DIB in a BITMAPFILEHEADER.
std::vector<uint8_t> dibToBmp(const std::vector<uint8_t>& dib);

} // namespace qv::imaging::codecs
