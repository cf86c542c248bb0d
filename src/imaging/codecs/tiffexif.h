// Adds the EXIF block of a photo to a TIFF file: GraphicsMagick's TIFF writer leaves EXIF out.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qv::imaging::codecs {

// The TIFF file with the descriptive tags of the EXIF block's IFD0 (camera, date, artist... but none
// that describe the pixels, and none the file has already) added to its first directory, and the
// block's EXIF and GPS sub-directories copied after it, converted to the file's byte order. The EXIF
// block may start with "Exif\0\0". A block or file that cannot be parsed leaves the file unchanged.
std::vector<uint8_t> tiffWithExif(const std::vector<uint8_t>& tiff, std::span<const uint8_t> exif);

} // namespace qv::imaging::codecs
