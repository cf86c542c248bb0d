// Conversion between GraphicsMagick images and PixelBuffer through GM's pixel export and import.
#include "imaging/pixelbridge.h"

#include "imaging/codecs/quantizer.h"

#include <algorithm>

namespace qv::imaging {

// Moves pixels between GM images and plain sample arrays, so encoders and the quantizer can work
// without GM types. Samples run interleaved in row order, and alpha is the last channel, where the
// maximum means opaque. The export lets GM do the scaling, while the imports scale samples to
// 16-bit quanta themselves and then set GM's depth and grey flags by hand. Reducing to a palette
// exports 8-bit RGB first, so transparency is lost on that path and a caller that needs it has to
// export alpha separately.
PixelBuffer toPixelBuffer(const Magick::Image& source, int bits, int channels) {
    Magick::Image image = source; // shares the pixels; GM's export is not const
    // Zero lets the image decide. This has to be settled before the buffer is sized and the map
    // chosen, because GM writes exactly one sample per map letter.
    if (channels == 0) channels = image.matte() ? 4 : 3;
    PixelBuffer out(int(image.columns()), int(image.rows()), channels, bits);
    const char* map = channels == 4 ? "RGBA" : channels == 3 ? "RGB" : channels == 2 ? "IA" : "I";
    if (bits == 16) {
        image.write(0, 0, image.columns(), image.rows(), map, Magick::ShortPixel, out.samples.data());
    } else {
        // CharPixel writes one byte per sample but the buffer holds 16-bit elements, so the bytes
        // land here first and are then widened without scaling: 200 stays 200.
        std::vector<uint8_t> bytes(out.samples.size());
        image.write(0, 0, image.columns(), image.rows(), map, Magick::CharPixel, bytes.data());
        std::copy(bytes.begin(), bytes.end(), out.samples.begin());
    }
    return out;
}

Magick::Image fromPixelBuffer(const PixelBuffer& buffer) {
    // GraphicsMagick imports RGB(A); grey buffers are widened first.
    const bool alpha = buffer.hasAlpha();
    const int outCh = alpha ? 4 : 3;
    const size_t n = size_t(buffer.width) * size_t(buffer.height);
    std::vector<uint16_t> wide(n * size_t(outCh));
    const uint32_t maxValue = uint32_t(buffer.maxValue());
    const auto scale = [&](uint16_t v) -> uint16_t {
        // Rounds to nearest after clamping to the buffer's maximum. With a maximum of 255, 128
        // gives (128 * 65535 + 127) / 255 = 32896. The largest sum, 65535 * 65535 + 32767, still
        // fits in 32 bits.
        return uint16_t((uint32_t(std::min<uint32_t>(v, maxValue)) * 65535u + maxValue / 2) / maxValue);
    };
    for (size_t i = 0; i < n; ++i) {
        const uint16_t* s = buffer.samples.data() + i * size_t(buffer.channels);
        uint16_t* d = wide.data() + i * size_t(outCh);
        if (buffer.channels <= 2) {
            d[0] = d[1] = d[2] = scale(s[0]);
            if (alpha) d[3] = scale(s[1]);
        } else {
            d[0] = scale(s[0]);
            d[1] = scale(s[1]);
            d[2] = scale(s[2]);
            if (alpha) d[3] = scale(s[3]);
        }
    }
    Magick::Image img(unsigned(buffer.width), unsigned(buffer.height), alpha ? "RGBA" : "RGB",
                      Magick::ShortPixel, wide.data());
    if (!alpha) img.matte(false);
    // The import leaves GM's depth and grey flags as for any 16-bit picture; state what the buffer is,
    // so that saves and the bits-per-pixel fact see the samples as they are.
    img.modifyImage();
    img.image()->depth = buffer.bitsPerSample > 8 ? 16 : 8;
    img.image()->is_grayscale = buffer.channels <= 2;
    img.image()->is_monochrome = 0;
    return img;
}

void storePixelBuffer(Magick::Image& image, const PixelBuffer& buffer) {
    const unsigned w = image.columns(), h = image.rows();
    // Checked before the image is touched, so a size mismatch leaves it unchanged.
    if (buffer.width != int(w) || buffer.height != int(h)) throw CodecError("pixel buffer of the wrong size");
    image.modifyImage();
    // A palette image would keep its old indexes and colormap beside the colours written below.
    image.classType(Magick::DirectClass);
    if (buffer.hasAlpha()) image.matte(true);
    // Taken only after the calls above, since each may give the image its own copy and so change
    // the pointer.
    MagickLib::Image* raw = image.image();
    const uint32_t maxValue = uint32_t(buffer.maxValue());
    const auto q = [maxValue](uint16_t v) {
        return Magick::Quantum(maxValue == 65535
                                   ? v
                                   : (uint32_t(std::min<uint32_t>(v, maxValue)) * 65535u + maxValue / 2) /
                                         maxValue);
    };
    const size_t ch = size_t(buffer.channels);
    for (unsigned y = 0; y < h; ++y) {
        MagickLib::PixelPacket* p = MagickLib::GetImagePixels(raw, 0, long(y), w, 1);
        if (!p) throw CodecError("not enough memory for the image");
        const uint16_t* s = buffer.samples.data() + size_t(y) * w * ch;
        for (unsigned x = 0; x < w; ++x, s += ch) {
            if (ch <= 2) {
                p[x].red = p[x].green = p[x].blue = q(s[0]);
            } else {
                p[x].red = q(s[0]);
                p[x].green = q(s[1]);
                p[x].blue = q(s[2]);
            }
            // GM stores opacity, the inverse of alpha: an 8-bit alpha of 255 becomes 65535 and
            // then opacity 0. Without alpha in the buffer, the opacity already there stays.
            if (buffer.hasAlpha()) p[x].opacity = Magick::Quantum(MaxRGB - q(s[ch - 1]));
        }
        // Each row must be synced before the next is fetched, or its changes may be lost.
        if (!MagickLib::SyncImagePixels(raw)) throw CodecError("could not store the image");
    }
    // The image may have been known grey before; the buffer's channels say what it is now.
    raw->is_grayscale = buffer.channels <= 2;
    raw->is_monochrome = 0;
}

Magick::Image fromIndexed(const IndexedImage& image) {
    // Built as a palette (PseudoClass) image, so GM's palette writers take it as it is instead of
    // analysing its colours again.
    const unsigned w = unsigned(image.width), h = unsigned(image.height);
    Magick::Image img(Magick::Geometry(w, h), Magick::Color("black"));
    img.modifyImage();
    MagickLib::Image* raw = img.image();
    // Also turns the image into PseudoClass, without which there would be no index row to fetch
    // below.
    if (!MagickLib::AllocateImageColormap(raw, unsigned(image.palette.size())))
        throw CodecError("not enough memory for a palette image");
    for (size_t i = 0; i < image.palette.size(); ++i) {
        // Multiplying by 257 spreads 8 bits over the full 16-bit range: 255 becomes 65535.
        raw->colormap[i].red = Magick::Quantum(image.palette[i].r * 257);
        raw->colormap[i].green = Magick::Quantum(image.palette[i].g * 257);
        raw->colormap[i].blue = Magick::Quantum(image.palette[i].b * 257);
        raw->colormap[i].opacity = 0;
    }
    for (unsigned y = 0; y < h; ++y) {
        MagickLib::PixelPacket* px = MagickLib::GetImagePixels(raw, 0, long(y), w, 1);
        MagickLib::IndexPacket* idx = px ? MagickLib::AccessMutableIndexes(raw) : nullptr;
        if (!idx) throw CodecError("not enough memory for a palette image");
        const uint8_t* src = image.indices.data() + size_t(y) * w;
        for (unsigned x = 0; x < w; ++x) {
            idx[x] = src[x];
            // A palette image carries both index and colour, and they must agree. Indexes are not
            // range-checked here, so each must be below the palette size.
            px[x] = raw->colormap[src[x]];
        }
        if (!MagickLib::SyncImagePixels(raw)) throw CodecError("could not store the palette image");
    }
    // The black canvas it was made from is known grey at full depth; the palette decides instead.
    raw->depth = 8;
    raw->is_grayscale = std::all_of(image.palette.begin(), image.palette.end(),
                                    [](const auto& c) { return c.r == c.g && c.g == c.b; });
    raw->is_monochrome = 0;
    return img;
}

IndexedImage toIndexed(const Magick::Image& source, int maxColours, bool dither) {
    codecs::QuantizeOptions o;
    o.maxColors = maxColours;
    o.dither = dither;
    return codecs::quantize(toPixelBuffer(source, 8, 3), o);
}

std::span<const uint8_t> profileOf(const Magick::Image& image, const char* name) {
    size_t len = 0;
    const unsigned char* p = MagickLib::GetImageProfile(image.constImage(), name, &len);
    // The span points into the image's own profile data, so it is valid only while that image
    // lives and keeps the profile. A missing profile gives an empty span.
    return p ? std::span<const uint8_t>(p, len) : std::span<const uint8_t>();
}

} // namespace qv::imaging
