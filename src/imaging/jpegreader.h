// JPEG reading through libjpeg directly, without GraphicsMagick: the facts of a file from its markers
// alone (no decoding), and a decode at a reduced DCT scale into 8-bit samples with the metadata blocks
// as GraphicsMagick's JPEG coder stores them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qv::imaging {

// What a load needs to know of a JPEG before its pixels: size as stored, sample layout, EXIF orientation.
struct JpegFacts {
    int width = 0;
    int height = 0;
    int components = 0; // 1 grey, 3 colour, 4 CMYK/YCCK
    bool grey = false;
    int orientation = 1; // EXIF Orientation 1..8 (1 when absent)
    // The JFIF density as GraphicsMagick's coder takes it (only when neither value is 1).
    bool hasDensity = false;
    int densityUnit = 0; // 0 none, 1 per inch, 2 per centimetre
    int xDensity = 0, yDensity = 0;
};

// Reads the markers up to the first scan (jpeg_read_header: no coefficient is decoded, so a progressive
// file costs no more than a baseline one). Nothing when libjpeg reports any error or warning on the way:
// the caller then asks GraphicsMagick, whose message the user gets.
std::optional<JpegFacts> readJpegFacts(std::span<const uint8_t> data);

// A decoded JPEG in 8-bit samples, rows top first, as stored (not turned upright).
struct DecodedJpeg {
    int width = 0;
    int height = 0;
    int channels = 0; // 1 or 3
    std::vector<uint8_t> pixels;
    // Metadata as GraphicsMagick's JPEG coder keeps it: the EXIF APP1 block (with its "Exif" header),
    // the XMP packet, the ICC profile (chunks joined), the Photoshop resources of APP13 (after
    // "Photoshop 3.0"), the first comment, and the JFIF density.
    std::vector<uint8_t> exif, xmp, icc, iptc;
    std::optional<std::vector<uint8_t>> comment;
    bool hasDensity = false;
    int densityUnit = 0; // 0 none, 1 per inch, 2 per centimetre
    int xDensity = 0, yDensity = 0;
};

// The DCT scale, in eighths (1..8), that GraphicsMagick picks for a file stored width x height and a
// size hint of minWidth x minHeight: the largest reduction whose result still covers the hint.
int jpegScaleEighths(unsigned width, unsigned height, unsigned minWidth, unsigned minHeight);

// Decodes at a scale of eighths/8 with libjpeg's default IDCT and upsampling, as GraphicsMagick's coder
// does. Grey and colour (YCbCr, RGB) files only; nothing for CMYK, for any libjpeg warning or error
// (a damaged body) and for anything else unusual, so that the GraphicsMagick path runs instead.
std::optional<DecodedJpeg> decodeJpegAtEighths(std::span<const uint8_t> data, int eighths);

} // namespace qv::imaging
