// Removal of metadata from encoded JPEG and PNG files: all of it, or only the GPS position, or the
// private facts (GPS, serial numbers, owner).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv::effects {

enum class MetadataStrip {
    All,     // EXIF, XMP, IPTC, comments and text chunks; colour profiles stay
    Gps,     // the EXIF GPS directory and the XMP packet (which may repeat the position)
    Private, // Gps, and the EXIF owner and serial numbers (Artist, CameraOwnerName, BodySerialNumber,
             // LensSerialNumber, ImageUniqueID, MakerNote) and the IPTC record
};

// "all", "gps" or "private" (any letter case); nullopt for anything else.
std::optional<MetadataStrip> metadataStripFrom(const std::u16string& name);

// The file without the chosen metadata. Bytes that are neither JPEG nor PNG come back unchanged, as do
// parts whose structure cannot be followed (nothing is removed from a damaged EXIF block but the block
// itself, under All).
std::vector<uint8_t> withoutMetadata(std::span<const uint8_t> file, MetadataStrip which);

// The TIFF structure of an EXIF block (no "Exif\0\0" in front) with the chosen tags removed and their
// values overwritten with zeros; false when the structure cannot be followed (the block is unchanged).
bool scrubExif(std::vector<uint8_t>& tiff, MetadataStrip which);

} // namespace qv::effects
