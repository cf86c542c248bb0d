// Reading and rewriting the Orientation tag of an EXIF block (TIFF structure, either byte order).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qv::imaging {

// The Orientation tag (1..8) of IFD0, or 1 when absent or unreadable. The block may start with the
// "Exif\0\0" header of a JPEG APP1 segment or directly with the TIFF header.
int exifOrientation(std::span<const uint8_t> exif);

// The block with the Orientation tag set to 1 (upright); unchanged when it has no such tag.
std::vector<uint8_t> exifWithUprightOrientation(std::span<const uint8_t> exif);

// The block as it must read after the pixels changed: PixelXDimension and PixelYDimension of the EXIF
// sub-directory set to the new size (where present), and the embedded thumbnail (IFD1), which shows
// the old picture, unlinked. Unchanged when the block cannot be parsed.
std::vector<uint8_t> exifForEditedImage(std::span<const uint8_t> exif, uint32_t width, uint32_t height);

} // namespace qv::imaging
