// Conversion between GraphicsMagick images and the PixelBuffer our own codecs and pixel code use.
#pragma once

#include "imaging/codecs/indexedimage.h"
#include "imaging/codecs/pixelbuffer.h"

#include <Magick++.h>

#include <span>

namespace qv::imaging {

// channels 3 (RGB) or 4 (RGBA), bits 8 or 16. With channels 0 the image's own shape decides:
// RGBA when it has an alpha channel, RGB otherwise.
PixelBuffer toPixelBuffer(const Magick::Image& image, int bits = 16, int channels = 0);
Magick::Image fromPixelBuffer(const PixelBuffer& buffer);
// Writes the buffer's pixels into the image in place (same size required), keeping every attribute
// and profile of the image; faster and leaner than building a new image.
void storePixelBuffer(Magick::Image& image, const PixelBuffer& buffer);
// A palette image of at most maxColours colours; an image with no more colours keeps them exactly.
IndexedImage toIndexed(const Magick::Image& image, int maxColours = 256, bool dither = true);
// A palette image back as a GraphicsMagick image.
Magick::Image fromIndexed(const IndexedImage& image);
// The image's profile block of that name ("ICM", "EXIF", "XMP", "IPTC"...), empty when it has none;
// valid while the image is not changed.
std::span<const uint8_t> profileOf(const Magick::Image& image, const char* name);

} // namespace qv::imaging
