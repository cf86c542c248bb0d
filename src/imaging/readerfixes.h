// Corrections to what GraphicsMagick's readers return, so that files decode as other readers decode
// them: orientation wherever a type keeps it, BMP alpha and 16-bit scaling, PNG colour keys and EXIF,
// CIELab TIFF, GIF frames smaller than their screen, TGA right-to-left origin.
#pragma once

#include <Magick++.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qv::imaging {

// How the stored pixels must be turned to stand upright (EXIF/TIFF orientation 1..8): the EXIF block
// of JPEG and WebP, the TIFF tag, the eXIf chunk of PNG, the JPEG XL codestream's orientation. libheif
// turns HEIC and AVIF pixels itself (their transformations), so they give 1. header is GM's ping.
int storedOrientation(const Magick::Image& header, std::span<const uint8_t> bytes, int code);

// Whether the decoder of this type has already turned the pixels by the file's orientation.
bool decoderTurnsPixels(int code);

// Fixes a freshly decoded image of the file in bytes (type code) in place. page is the page decoded.
void correctDecodedImage(Magick::Image& image, std::span<const uint8_t> bytes, int code, int page);

// Whether a libjpeg, libpng or libtiff warning raised while decoding leaves the image complete (extra
// bytes before a marker, a bad ancillary chunk) rather than cut short.
bool isHarmlessDecoderWarning(const std::string& message);

} // namespace qv::imaging
