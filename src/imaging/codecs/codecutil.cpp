// Helpers shared by the codecs: shape validation, 8-bit pixel access and byte writing.
#include "imaging/codecs/codecutil.h"

#include <string>

namespace qv::imaging::codecs {

void validate(const PixelBuffer& image, const char* what) {
    if (image.width <= 0 || image.height <= 0)
        throw CodecError(std::string(what) + ": the image has no pixels");
    if (image.channels < 1 || image.channels > 4)
        throw CodecError(std::string(what) + ": unsupported channel count " + std::to_string(image.channels));
    if (image.bitsPerSample < 1 || image.bitsPerSample > 16)
        throw CodecError(std::string(what) + ": unsupported bit depth " +
                         std::to_string(image.bitsPerSample));
    const size_t expected = static_cast<size_t>(image.width) * static_cast<size_t>(image.height) *
                            static_cast<size_t>(image.channels);
    if (image.samples.size() != expected)
        throw CodecError(std::string(what) + ": sample count does not match the image size");
}

void validate(const IndexedImage& image, const char* what) {
    if (image.width <= 0 || image.height <= 0)
        throw CodecError(std::string(what) + ": the image has no pixels");
    if (image.palette.empty() || image.palette.size() > 256)
        throw CodecError(std::string(what) + ": the palette must have 1 to 256 colours");
    if (image.indices.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
        throw CodecError(std::string(what) + ": index count does not match the image size");
    for (uint8_t i : image.indices)
        if (i >= image.palette.size())
            throw CodecError(std::string(what) + ": an index lies outside the palette");
}

Rgba8 pixel8(const PixelBuffer& image, int x, int y) {
    const size_t i = image.index(x, y);
    const int bits = image.bitsPerSample;
    const uint16_t* s = image.samples.data() + i;
    switch (image.channels) {
    case 1: {
        const uint8_t v = to8(s[0], bits);
        return {v, v, v, 255};
    }
    case 2: {
        const uint8_t v = to8(s[0], bits);
        return {v, v, v, to8(s[1], bits)};
    }
    case 3: return {to8(s[0], bits), to8(s[1], bits), to8(s[2], bits), 255};
    default: return {to8(s[0], bits), to8(s[1], bits), to8(s[2], bits), to8(s[3], bits)};
    }
}

PixelBuffer rescaleDepth(const PixelBuffer& image, int bits) {
    validate(image, "depth conversion");
    if (bits < 1 || bits > 16)
        throw CodecError("depth conversion: unsupported bit depth " + std::to_string(bits));
    PixelBuffer out = image;
    out.bitsPerSample = bits;
    if (bits == image.bitsPerSample) return out;
    const uint64_t from = static_cast<uint64_t>(image.maxValue()), to = static_cast<uint64_t>(out.maxValue());
    for (uint16_t& s : out.samples)
        s = static_cast<uint16_t>((s * to + from / 2) / from);
    return out;
}

void putLe16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void putLe32(std::vector<uint8_t>& out, uint32_t v) {
    putLe16(out, v & 0xffff);
    putLe16(out, v >> 16);
}

void putBe16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void putBe32(std::vector<uint8_t>& out, uint32_t v) {
    putBe16(out, v >> 16);
    putBe16(out, v & 0xffff);
}

void patchLe32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.at(at + static_cast<size_t>(i)) = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace qv::imaging::codecs
