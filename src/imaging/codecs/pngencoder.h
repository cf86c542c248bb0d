// A fast PNG encoder: every colour type at 8 or 16 bits, Adam7, metadata chunks, deflate spread over
// the CPUs as independent pieces of one zlib stream.
#pragma once

#include "imaging/codecs/indexedimage.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qv::imaging::codecs {

// The PNG colour types, by their IHDR code.
enum class PngColour : uint8_t { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

// How each row is filtered before deflate.
enum class PngFilter : uint8_t {
    None,     // every row unfiltered: the fastest, and what most fast writers do by default
    Adaptive, // per row, the filter whose output has the smallest sum of absolute values
};

struct PngImage {
    int width = 0;
    int height = 0;
    PngColour colour = PngColour::Rgb;
    int bitDepth = 8; // 8 or 16; palette images 8
    // The rows top to bottom, each width * channels samples, 16-bit samples big-endian (PNG order).
    std::vector<uint8_t> data;
    std::vector<Rgb8> palette;         // palette images: 1..256 entries
    std::vector<uint8_t> paletteAlpha; // palette images: the alpha of the first entries (tRNS); may be empty
};

// The defaults are libvips' for PNG: zlib level 6, rows unfiltered. On photos adaptive filtering makes
// files about a third smaller but deflate about 2.5 times slower.
struct PngEncodeOptions {
    bool interlaced = false; // Adam7
    int level = 6;           // zlib level 0..9
    PngFilter filter = PngFilter::None;
    int threads = 0; // 0: as many as the process may run on
};

struct PngMetadata {
    std::span<const uint8_t> icc;  // iCCP
    std::span<const uint8_t> exif; // eXIf (a leading "Exif\0\0" is dropped)
    std::span<const uint8_t> xmp;  // uncompressed iTXt "XML:com.adobe.xmp"
    std::string comment;           // tEXt "Comment", its bytes as given (none when empty)
    std::string iccName = "ICC Profile";
    // pHYs: pixels per metre (both 0: no chunk).
    uint32_t pixelsPerMetreX = 0;
    uint32_t pixelsPerMetreY = 0;
};

int pngChannels(PngColour colour);

// Throws CodecError on a malformed image (wrong data size, bad depth, empty or too large palette).
std::vector<uint8_t> encodePngImage(const PngImage& image, const PngEncodeOptions& options = {},
                                    const PngMetadata& metadata = {});

} // namespace qv::imaging::codecs
