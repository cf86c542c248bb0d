// PNG saving: the pixels taken out of the GraphicsMagick image in the smallest exact PNG layout, then
// encoded by our own encoder, which deflates on every CPU (GM's coder takes seconds on a photo).
#include "imaging/pngsave.h"

#include "imaging/pixelbridge.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace qv::imaging {
namespace {

bool allGrey(const Magick::Image& image) {
    MagickLib::ExceptionInfo exception;
    MagickLib::GetExceptionInfo(&exception);
    const bool grey = MagickLib::IsGrayImage(image.constImage(), &exception) != 0;
    MagickLib::DestroyExceptionInfo(&exception);
    return grey;
}

// The pixels as 8-bit RGBA turned into palette indices, or false when they hold more than 256 colours.
// Transparent entries come first, so tRNS stays short.
bool toPalette(const std::vector<uint8_t>& rgba, codecs::PngImage& out) {
    std::unordered_map<uint32_t, uint8_t> index;
    std::vector<uint32_t> colours;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        uint32_t c;
        std::memcpy(&c, rgba.data() + i, 4);
        if (index.emplace(c, 0).second) {
            if (colours.size() == 256) return false;
            colours.push_back(c);
        }
    }
    const auto alphaOf = [](uint32_t c) { return reinterpret_cast<const uint8_t*>(&c)[3]; };
    std::stable_sort(colours.begin(), colours.end(),
                     [&](uint32_t a, uint32_t b) { return (alphaOf(a) < 255) > (alphaOf(b) < 255); });
    for (size_t i = 0; i < colours.size(); ++i) {
        index[colours[i]] = uint8_t(i);
        const auto* p = reinterpret_cast<const uint8_t*>(&colours[i]);
        out.palette.push_back({p[0], p[1], p[2]});
        if (p[3] < 255) out.paletteAlpha.push_back(p[3]);
    }
    out.data.resize(rgba.size() / 4);
    for (size_t i = 0; i < out.data.size(); ++i) {
        uint32_t c;
        std::memcpy(&c, rgba.data() + 4 * i, 4);
        out.data[i] = index[c];
    }
    return true;
}

} // namespace

codecs::PngImage toPngImage(const Magick::Image& source) {
    Magick::Image image = source; // shares the pixels; GM's export is not const
    codecs::PngImage out;
    out.width = int(image.columns());
    out.height = int(image.rows());
    const bool alpha = image.matte();
    const bool wide = image.depth() > 8;
    out.bitDepth = wide ? 16 : 8;
    const MagickLib::Image* raw = image.constImage();
    if (!wide && raw->storage_class == MagickLib::PseudoClass && raw->colors <= 256 && !allGrey(image)) {
        std::vector<uint8_t> rgba(size_t(out.width) * size_t(out.height) * 4);
        image.write(0, 0, image.columns(), image.rows(), "RGBA", Magick::CharPixel, rgba.data());
        out.colour = codecs::PngColour::Palette;
        if (toPalette(rgba, out)) return out;
        out.palette.clear();
        out.paletteAlpha.clear();
    }
    const bool grey = allGrey(image);
    out.colour = grey ? (alpha ? codecs::PngColour::GreyAlpha : codecs::PngColour::Grey)
                      : (alpha ? codecs::PngColour::Rgba : codecs::PngColour::Rgb);
    // Grey images give their red samples: equal to the others, and free of any intensity rounding.
    const char* map = grey ? (alpha ? "RA" : "R") : (alpha ? "RGBA" : "RGB");
    const size_t samples = size_t(out.width) * size_t(out.height) * size_t(codecs::pngChannels(out.colour));
    out.data.resize(samples * (wide ? 2 : 1));
    image.write(0, 0, image.columns(), image.rows(), map, wide ? Magick::ShortPixel : Magick::CharPixel,
                out.data.data());
    if (wide)
        for (size_t i = 0; i < out.data.size(); i += 2)
            std::swap(out.data[i], out.data[i + 1]); // PNG stores 16-bit samples big-endian
    return out;
}

std::vector<uint8_t> encodePngFile(const Magick::Image& image, bool interlaced) {
    codecs::PngEncodeOptions options;
    options.interlaced = interlaced;
    codecs::PngMetadata metadata;
    metadata.icc = profileOf(image, "ICM");
    metadata.exif = profileOf(image, "EXIF");
    metadata.xmp = profileOf(image, "XMP");
    // The photo's comment (a JPEG's COM segment, a GIF comment) travels as PNG text.
    metadata.comment = image.comment();
    const double rx = image.xResolution(), ry = image.yResolution();
    if (rx > 0 && ry > 0) {
        if (image.resolutionUnits() == Magick::PixelsPerInchResolution) {
            metadata.pixelsPerMetreX = uint32_t(rx * 100.0 / 2.54 + 0.5);
            metadata.pixelsPerMetreY = uint32_t(ry * 100.0 / 2.54 + 0.5);
        } else if (image.resolutionUnits() == Magick::PixelsPerCentimeterResolution) {
            metadata.pixelsPerMetreX = uint32_t(rx * 100.0 + 0.5);
            metadata.pixelsPerMetreY = uint32_t(ry * 100.0 + 0.5);
        }
    }
    return codecs::encodePngImage(toPngImage(image), options, metadata);
}

} // namespace qv::imaging
