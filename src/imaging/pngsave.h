// PNG saving from a GraphicsMagick image through our own encoder (codecs/pngencoder).
#pragma once

#include "imaging/codecs/pngencoder.h"

#include <Magick++.h>

namespace qv::imaging {

// The image's pixels in the PNG layout that keeps them exactly: grey or grey+alpha when every pixel is
// grey, a palette (with tRNS for its transparent entries) for palette images of at most 256 colours,
// RGB or RGBA otherwise; 16 bits a sample when the image is deeper than 8 bits.
codecs::PngImage toPngImage(const Magick::Image& image);

// The PNG file: Adam7 when interlaced, with the image's colour profile (iCCP), EXIF (eXIf), XMP (iTXt
// "XML:com.adobe.xmp") and resolution (pHYs).
std::vector<uint8_t> encodePngFile(const Magick::Image& image, bool interlaced);

} // namespace qv::imaging
