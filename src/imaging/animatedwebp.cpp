// Animated WebP: WebPAnimDecoder composes each frame on the canvas (blending and disposal included).
#include "imaging/animatedwebp.h"

#include <webp/demux.h>

#include <cstring>
#include <memory>
#include <string>

namespace qv::imaging {

bool isAnimatedWebp(std::span<const uint8_t> d) {
    return d.size() >= 21 && std::memcmp(d.data(), "RIFF", 4) == 0 &&
           std::memcmp(d.data() + 8, "WEBPVP8X", 8) == 0 && (d[20] & 0x02) != 0;
}

PixelBuffer decodeAnimatedWebp(std::span<const uint8_t> data, int frame, size_t maxPixels) {
    const WebPData input{data.data(), data.size()};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) throw CodecError("WebP decoder library version mismatch");
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    std::unique_ptr<WebPAnimDecoder, void (*)(WebPAnimDecoder*)> dec(WebPAnimDecoderNew(&input, &options),
                                                                     WebPAnimDecoderDelete);
    if (!dec) throw CodecError("the animated WebP file is damaged");
    WebPAnimInfo info;
    if (!WebPAnimDecoderGetInfo(dec.get(), &info)) throw CodecError("the animated WebP file is damaged");
    if (size_t(info.canvas_width) * info.canvas_height > maxPixels)
        throw CodecError("the image is too large (" + std::to_string(info.canvas_width) + " x " +
                         std::to_string(info.canvas_height) + " pixels; the limit is " +
                         std::to_string(maxPixels) + " pixels)");
    if (frame < 0 || uint32_t(frame) >= info.frame_count)
        throw CodecError("the file has no page " + std::to_string(frame) + " (it has " +
                         std::to_string(info.frame_count) + ")");
    uint8_t* pixels = nullptr;
    int timestamp = 0;
    for (int i = 0; i <= frame; ++i)
        if (!WebPAnimDecoderGetNext(dec.get(), &pixels, &timestamp))
            throw CodecError("the animated WebP file is damaged");
    // An opaque frame comes back as RGB, as other opaque files do.
    const size_t n = size_t(info.canvas_width) * info.canvas_height;
    bool opaque = true;
    for (size_t i = 0; i < n && opaque; ++i)
        opaque = pixels[4 * i + 3] == 255;
    const int channels = opaque ? 3 : 4;
    PixelBuffer out(int(info.canvas_width), int(info.canvas_height), channels, 8);
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
            out.samples[i * size_t(channels) + size_t(c)] = pixels[4 * i + size_t(c)];
    return out;
}

} // namespace qv::imaging
