// The icon PNG writer: the buffer at 8 bits per sample, encoded by the PNG encoder.
#include "imaging/codecs/pngwriter.h"

#include "imaging/codecs/codecutil.h"
#include "imaging/codecs/pngencoder.h"

namespace qv::imaging::codecs {

std::vector<uint8_t> encodePng(const PixelBuffer& image) {
    validate(image, "PNG");
    const bool alpha = image.hasAlpha();
    PngImage png;
    png.width = image.width;
    png.height = image.height;
    png.colour = alpha ? PngColour::Rgba : PngColour::Rgb;
    png.data.reserve(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * (alpha ? 4 : 3));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const Rgba8 p = pixel8(image, x, y);
            png.data.insert(png.data.end(), {p.r, p.g, p.b});
            if (alpha) png.data.push_back(p.a);
        }
    // Icons are small: the smaller file is worth the slower filter choice.
    PngEncodeOptions options;
    options.filter = PngFilter::Adaptive;
    return encodePngImage(png, options);
}

} // namespace qv::imaging::codecs
