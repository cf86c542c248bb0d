// A small PNG writer (8-bit RGB or RGBA, zlib-compressed), used for the PNG payload of 256-pixel icons.
#pragma once

#include "pixelbuffer.h"

#include <cstdint>
#include <span>
#include <vector>

namespace qv::imaging::codecs {

// Writes the image at 8 bits per sample: RGBA when it has alpha, RGB otherwise (grey becomes RGB).
std::vector<uint8_t> encodePng(const PixelBuffer& image);

// The PNG file with its EXIF block as an eXIf chunk (the TIFF structure, without "Exif\0\0") and its XMP
// packet as an uncompressed iTXt chunk with the keyword "XML:com.adobe.xmp", both before the first IDAT.
// Chunks other writers may have used for the same data (eXIf, iTXt/zTXt/tEXt "XML:com.adobe.xmp",
// zTXt/tEXt "Raw profile type exif/xmp") are dropped. Empty blocks add nothing.
std::vector<uint8_t> withPngMetadata(const std::vector<uint8_t>& png, std::span<const uint8_t> exif,
                                     std::span<const uint8_t> xmp);

} // namespace qv::imaging::codecs
