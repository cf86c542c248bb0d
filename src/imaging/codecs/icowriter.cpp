// Windows icon writer: ICONDIR, one ICONDIRENTRY, and a PNG or DIB payload.
#include "imaging/codecs/icowriter.h"

#include "imaging/codecs/bmpwriter.h"
#include "imaging/codecs/codecutil.h"
#include "imaging/codecs/pngwriter.h"

#include <string>

namespace qv::imaging::codecs {

std::vector<uint8_t> encodeIco(const PixelBuffer& image) {
    validate(image, "ICO");
    if (image.width > kMaxIconSide || image.height > kMaxIconSide)
        throw CodecError("ICO: an icon is at most 256 x 256 pixels, the image is " +
                         std::to_string(image.width) + " x " + std::to_string(image.height));
    std::vector<uint8_t> payload;
    if (image.width == kMaxIconSide || image.height == kMaxIconSide) {
        payload = encodePng(image);
    } else {
        // The DIB of an icon has twice the real height: the colour rows, then the AND mask rows.
        PixelBuffer rgba = image;
        if (!image.hasAlpha()) {
            rgba = PixelBuffer(image.width, image.height, image.channels + 1, image.bitsPerSample);
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x) {
                    for (int c = 0; c < image.channels; ++c)
                        rgba.at(x, y, c) = image.at(x, y, c);
                    rgba.at(x, y, image.channels) = static_cast<uint16_t>(image.maxValue());
                }
        }
        payload = makeDib(rgba, true);
        const uint32_t doubled = static_cast<uint32_t>(image.height) * 2;
        patchLe32(payload, 8, doubled);
        const size_t maskStride = ((static_cast<size_t>(image.width) + 31) / 32) * 4;
        const size_t maskStart = payload.size();
        payload.resize(maskStart + maskStride * static_cast<size_t>(image.height), 0);
        for (int y = image.height - 1, row = 0; y >= 0; --y, ++row)
            for (int x = 0; x < image.width; ++x)
                if (pixel8(image, x, y).a < 128)
                    payload[maskStart + static_cast<size_t>(row) * maskStride + static_cast<size_t>(x) / 8] |=
                        static_cast<uint8_t>(0x80 >> (x % 8));
        patchLe32(payload, 20, static_cast<uint32_t>(payload.size() - 40));
    }
    std::vector<uint8_t> out;
    putLe16(out, 0);
    putLe16(out, 1); // icon
    putLe16(out, 1); // one image
    out.push_back(static_cast<uint8_t>(image.width == kMaxIconSide ? 0 : image.width));
    out.push_back(static_cast<uint8_t>(image.height == kMaxIconSide ? 0 : image.height));
    out.push_back(0); // no palette
    out.push_back(0);
    putLe16(out, 1);  // planes
    putLe16(out, 32); // bits per pixel
    putLe32(out, static_cast<uint32_t>(payload.size()));
    putLe32(out, 22); // payload offset: 6 bytes of ICONDIR + 16 of the entry
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

} // namespace qv::imaging::codecs
