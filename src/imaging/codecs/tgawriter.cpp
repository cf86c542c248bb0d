// Grey Targa: 18-byte header (no ID, no colour map, type 3, depth 8, top-left origin), then the rows.
#include "imaging/codecs/tgawriter.h"

#include "imaging/codecs/codecutil.h"

namespace qv::imaging::codecs {

std::vector<uint8_t> encodeGreyTga(const PixelBuffer& grey) {
    validate(grey, "Targa");
    if (grey.channels != 1) throw CodecError("grey Targa writer needs a one-channel image");
    if (grey.width > 65535 || grey.height > 65535)
        throw CodecError("Targa cannot hold an image of this size");
    std::vector<uint8_t> out = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    putLe16(out, uint32_t(grey.width));
    putLe16(out, uint32_t(grey.height));
    out.push_back(8);
    out.push_back(0x20); // first row at the top
    out.reserve(out.size() + size_t(grey.width) * size_t(grey.height));
    for (const uint16_t v : grey.samples)
        out.push_back(to8(v, grey.bitsPerSample));
    return out;
}

} // namespace qv::imaging::codecs
