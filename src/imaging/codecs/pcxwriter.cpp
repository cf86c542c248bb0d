// PCX: 128-byte header, each scan line's planes run-length encoded (a count byte 0xC0 | n before a
// repeated value; values of 0xC0 and above always go through a count), padded to an even length.
#include "imaging/codecs/pcxwriter.h"

#include "imaging/codecs/codecutil.h"

#include <algorithm>

namespace qv::imaging::codecs {

namespace {

std::vector<uint8_t> header(int width, int height, int planes, int bytesPerLine, int dpi) {
    if (width < 1 || height < 1 || width > 65535 || height > 65535)
        throw CodecError("PCX cannot hold an image of this size");
    std::vector<uint8_t> h;
    h.push_back(0x0A); // manufacturer
    h.push_back(5);    // version 3.0 and later
    h.push_back(1);    // run-length encoding
    h.push_back(8);    // bits per pixel and plane
    putLe16(h, 0);
    putLe16(h, 0);
    putLe16(h, uint32_t(width - 1));
    putLe16(h, uint32_t(height - 1));
    putLe16(h, uint32_t(dpi));
    putLe16(h, uint32_t(dpi));
    h.resize(h.size() + 48, 0); // 16-colour palette, unused at 8 bits
    h.push_back(0);             // reserved
    h.push_back(uint8_t(planes));
    putLe16(h, uint32_t(bytesPerLine));
    putLe16(h, 1); // palette info: colour
    h.resize(128, 0);
    return h;
}

void encodeLine(std::vector<uint8_t>& out, const std::vector<uint8_t>& line) {
    size_t i = 0;
    while (i < line.size()) {
        size_t run = 1;
        while (i + run < line.size() && run < 63 && line[i + run] == line[i])
            ++run;
        if (run > 1 || line[i] >= 0xC0) out.push_back(uint8_t(0xC0 | run));
        out.push_back(line[i]);
        i += run;
    }
}

} // namespace

std::vector<uint8_t> encodePcx(const PixelBuffer& rgb, int dpi) {
    validate(rgb, "PCX");
    if (rgb.channels != 3) throw CodecError("PCX writer needs an RGB image");
    const int bpl = (rgb.width + 1) & ~1;
    std::vector<uint8_t> out = header(rgb.width, rgb.height, 3, bpl, dpi);
    std::vector<uint8_t> line(static_cast<size_t>(bpl));
    for (int y = 0; y < rgb.height; ++y)
        for (int c = 0; c < 3; ++c) {
            std::fill(line.begin(), line.end(), 0);
            for (int x = 0; x < rgb.width; ++x)
                line[size_t(x)] = to8(rgb.at(x, y, c), rgb.bitsPerSample);
            encodeLine(out, line);
        }
    return out;
}

std::vector<uint8_t> encodePcx(const IndexedImage& image, int dpi) {
    validate(image, "PCX");
    const int bpl = (image.width + 1) & ~1;
    std::vector<uint8_t> out = header(image.width, image.height, 1, bpl, dpi);
    std::vector<uint8_t> line(static_cast<size_t>(bpl));
    for (int y = 0; y < image.height; ++y) {
        std::fill(line.begin(), line.end(), 0);
        std::copy_n(image.indices.begin() + ptrdiff_t(size_t(y) * size_t(image.width)), image.width,
                    line.begin());
        encodeLine(out, line);
    }
    out.push_back(0x0C);
    for (size_t i = 0; i < 256; ++i) {
        const Rgb8 c = i < image.palette.size() ? image.palette[i] : Rgb8{};
        out.insert(out.end(), {c.r, c.g, c.b});
    }
    return out;
}

std::vector<uint8_t> encodeDcx(const std::vector<std::vector<uint8_t>>& pages) {
    if (pages.empty() || pages.size() > 1023) throw CodecError("DCX holds 1 to 1023 pages");
    std::vector<uint8_t> out;
    putLe32(out, 0x3ADE68B1);
    size_t offset = 4 + 4 * (pages.size() + 1);
    for (const auto& p : pages) {
        putLe32(out, uint32_t(offset));
        offset += p.size();
    }
    putLe32(out, 0);
    for (const auto& p : pages)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace qv::imaging::codecs
