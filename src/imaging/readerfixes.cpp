// Corrections to GraphicsMagick's readers: each one mends a type GM decodes differently from the
// format's description and from the other common readers.
#include "imaging/readerfixes.h"

#include "imaging/codecs/pixelbuffer.h"
#include "imaging/exiforientation.h"
#include "imaging/formattable.h"
#include "imaging/pixelbridge.h"

#include <tiffio.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

namespace qv::imaging {

namespace {

uint32_t le16(std::span<const uint8_t> b, size_t at) {
    return at + 2 <= b.size() ? uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 : 0;
}
uint32_t le32(std::span<const uint8_t> b, size_t at) {
    return at + 4 <= b.size() ? le16(b, at) | le16(b, at + 2) << 16 : 0;
}
uint32_t be32(std::span<const uint8_t> b, size_t at) {
    return at + 4 <= b.size()
               ? uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]
               : 0;
}

// The data of the first PNG chunk of the given type, if any.
std::optional<std::span<const uint8_t>> pngChunk(std::span<const uint8_t> b, const char* type) {
    size_t at = 8;
    while (at + 12 <= b.size()) {
        const size_t len = be32(b, at);
        if (len > b.size() - at - 12) return std::nullopt;
        if (std::memcmp(b.data() + at + 4, type, 4) == 0) return b.subspan(at + 8, len);
        if (std::memcmp(b.data() + at + 4, "IEND", 4) == 0) break;
        at += 12 + len;
    }
    return std::nullopt;
}

// The data of the first chunk of a WebP (RIFF) file with the given four-character id, if any.
std::optional<std::span<const uint8_t>> riffChunk(std::span<const uint8_t> b, const char* id) {
    size_t at = 12;
    while (at + 8 <= b.size()) {
        const size_t len = le32(b, at + 4);
        if (len > b.size() - at - 8) return std::nullopt;
        if (std::memcmp(b.data() + at, id, 4) == 0) return b.subspan(at + 8, len);
        at += 8 + len + (len & 1);
    }
    return std::nullopt;
}

// Where the BITMAPINFOHEADER (or later) of a BMP file or a headerless DIB starts.
size_t bmpInfoOffset(std::span<const uint8_t> b) {
    return b.size() >= 2 && b[0] == 'B' && b[1] == 'M' ? 14 : 0;
}

// 16- and 32-bit BMPs and DIBs (plain or with bit fields) are decoded here. GM shifts 16-bit fields up
// without filling the low bits (white comes out as 247 or 251), takes the unused fourth byte of a plain
// 32-bit BMP as alpha (fully transparent), and misplaces the pixels of headerless 32-bit DIBs with bit
// fields. A 32-bit image carries alpha only when its header has an alpha mask or, without one, when
// its fourth bytes are not all zero.
void fixBmpDirect(Magick::Image& img, std::span<const uint8_t> b) {
    const size_t info = bmpInfoOffset(b);
    const uint32_t headerSize = le32(b, info);
    const uint32_t bits = le16(b, info + 14);
    if (headerSize < 40 || (bits != 16 && bits != 32)) return;
    const uint32_t compression = le32(b, info + 16);
    if (compression != 0 && compression != 3 && compression != 6) return;
    const int32_t w = int32_t(le32(b, info + 4));
    const int32_t hRaw = int32_t(le32(b, info + 8));
    const int32_t h = hRaw < 0 ? -hRaw : hRaw;
    if (w <= 0 || h <= 0 || unsigned(w) != img.columns() || unsigned(h) != img.rows()) return;
    uint32_t masks[4] = {0x7C00, 0x03E0, 0x001F, 0};
    if (bits == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0xFF00;
        masks[2] = 0xFF;
    }
    const bool maskFields = compression != 0;
    const size_t maskCount = compression == 6 || headerSize >= 56 ? 4 : 3;
    if (maskFields || headerSize >= 56)
        for (size_t i = maskFields ? 0 : 3; i < maskCount; ++i)
            masks[i] = le32(b, info + 40 + i * 4);
    // Pixels follow the header, the bit fields of a version-3 header, and any colour table.
    size_t dataOffset = info + headerSize + (maskFields && headerSize == 40 ? maskCount * 4 : 0) +
                        size_t(std::min<uint32_t>(le32(b, info + 32), 256)) * 4;
    if (info == 14) dataOffset = le32(b, 10);
    const size_t bytesPerPixel = bits / 8;
    const size_t stride = (size_t(w) * bytesPerPixel + 3) & ~size_t(3);
    if (dataOffset > b.size() || (b.size() - dataOffset) / stride < size_t(h)) return;
    auto word = [&](int x, int y) {
        const size_t at = dataOffset + size_t(hRaw < 0 ? y : h - 1 - y) * stride + size_t(x) * bytesPerPixel;
        return bits == 16 ? le16(b, at) : le32(b, at);
    };
    if (bits == 32 && masks[3] == 0) {
        const uint32_t unused = ~(masks[0] | masks[1] | masks[2]);
        bool anything = false;
        for (int y = 0; y < h && !anything; ++y)
            for (int x = 0; x < w && !anything; ++x)
                anything = (word(x, y) & unused) != 0;
        if (anything) masks[3] = unused & 0xFF000000u ? 0xFF000000u & unused : unused;
    }
    const bool alpha = masks[3] != 0;
    PixelBuffer out(w, h, alpha ? 4 : 3, 8);
    for (int c = 0; c < (alpha ? 4 : 3); ++c) {
        const uint32_t mask = masks[c];
        if (mask == 0) return;
        const int shift = std::countr_zero(mask);
        const uint64_t top = uint64_t(mask >> shift);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint64_t v = (word(x, y) & mask) >> shift;
                out.at(x, y, c) = uint16_t((v * 255 + top / 2) / top);
            }
    }
    storePixelBuffer(img, out);
    if (!alpha) img.matte(false);
}

// A truecolour or grey PNG may name one colour transparent (tRNS); GM's reader leaves it opaque.
void fixPngColourKey(Magick::Image& img, std::span<const uint8_t> b) {
    if (b.size() < 33) return;
    const int depth = b[24], colourType = b[25];
    const auto trns = pngChunk(b, "tRNS");
    if (!trns || (colourType != 2 && colourType != 0)) return;
    const size_t need = colourType == 2 ? 6 : 2;
    if (trns->size() < need) return;
    auto sample = [&](size_t i) {
        const uint32_t v = uint32_t((*trns)[2 * i]) << 8 | (*trns)[2 * i + 1];
        const uint32_t maxV = (1u << std::min(depth, 16)) - 1;
        return MagickLib::Quantum(std::min(v, maxV) * 65535u / maxV);
    };
    const MagickLib::Quantum r = sample(0), g = colourType == 2 ? sample(1) : r,
                             bl = colourType == 2 ? sample(2) : r;
    img.modifyImage();
    img.matte(true);
    MagickLib::Image* raw = img.image();
    for (unsigned y = 0; y < raw->rows; ++y) {
        MagickLib::PixelPacket* p = MagickLib::GetImagePixels(raw, 0, long(y), raw->columns, 1);
        if (!p) return;
        for (unsigned x = 0; x < raw->columns; ++x)
            if (p[x].red == r && p[x].green == g && p[x].blue == bl) p[x].opacity = MaxRGB;
        MagickLib::SyncImagePixels(raw);
    }
}

// A GIF frame smaller than the logical screen is placed on a transparent screen at its offset.
void fixGifCanvas(Magick::Image& img, std::span<const uint8_t> b) {
    const unsigned sw = le16(b, 6), sh = le16(b, 8);
    const Magick::Geometry page = img.page();
    if (sw == 0 || sh == 0 || (img.columns() >= sw && img.rows() >= sh)) return;
    Magick::Image canvas(Magick::Geometry(sw, sh), Magick::Color(0, 0, 0, MaxRGB));
    canvas.matte(true);
    canvas.composite(img, long(page.xOff()), long(page.yOff()), Magick::CopyCompositeOp);
    canvas.page(Magick::Geometry(0, 0, 0, 0));
    canvas.density(img.density());
    img = canvas;
}

// libtiff reads from a byte span.
struct TiffSource {
    std::span<const uint8_t> bytes;
    toff_t pos = 0;
};
tsize_t tiffRead(thandle_t h, tdata_t buf, tsize_t size) {
    auto* s = static_cast<TiffSource*>(h);
    if (s->pos >= s->bytes.size()) return 0;
    const size_t n = std::min<size_t>(size_t(size), s->bytes.size() - size_t(s->pos));
    std::memcpy(buf, s->bytes.data() + s->pos, n);
    s->pos += n;
    return tsize_t(n);
}
tsize_t tiffWrite(thandle_t, tdata_t, tsize_t) {
    return 0;
}
toff_t tiffSeek(thandle_t h, toff_t off, int whence) {
    auto* s = static_cast<TiffSource*>(h);
    const toff_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? s->bytes.size() : 0;
    s->pos = base + off;
    return s->pos;
}
int tiffClose(thandle_t) {
    return 0;
}
toff_t tiffSize(thandle_t h) {
    return static_cast<TiffSource*>(h)->bytes.size();
}
int tiffMap(thandle_t, tdata_t*, toff_t*) {
    return 0;
}
void tiffUnmap(thandle_t, tdata_t, toff_t) {}

// One CIE L*a*b* colour (D50, as TIFF stores it) as 8-bit sRGB (D65, adapted with Bradford).
std::array<uint16_t, 3> labToSrgb(double l, double a, double b) {
    const auto finv = [](double t) {
        return t > 6.0 / 29 ? t * t * t : 3 * (6.0 / 29) * (6.0 / 29) * (t - 4.0 / 29);
    };
    const double fy = (l + 16) / 116;
    const double x = 0.9642 * finv(fy + a / 500), y = finv(fy), z = 0.8249 * finv(fy - b / 200);
    const double x65 = 0.9555766 * x - 0.0230393 * y + 0.0631636 * z;
    const double y65 = -0.0282895 * x + 1.0099416 * y + 0.0210077 * z;
    const double z65 = 0.0122982 * x - 0.0204830 * y + 1.3299098 * z;
    const double lin[3] = {3.2404542 * x65 - 1.5371385 * y65 - 0.4985314 * z65,
                           -0.9692660 * x65 + 1.8760108 * y65 + 0.0415560 * z65,
                           0.0556434 * x65 - 0.2040259 * y65 + 1.0572252 * z65};
    std::array<uint16_t, 3> out{};
    for (int c = 0; c < 3; ++c) {
        const double v = std::clamp(lin[c], 0.0, 1.0);
        const double g = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
        out[size_t(c)] = uint16_t(std::lround(g * 255));
    }
    return out;
}

// CIELab TIFFs come out of GM in false colours (it takes the signed a* and b* as unsigned): the
// samples are read again through libtiff and converted here.
void fixCieLabTiff(Magick::Image& img, std::span<const uint8_t> b, int page) {
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
    TiffSource src{b};
    TIFF* tif = TIFFClientOpen("memory", "rm", &src, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
                               tiffMap, tiffUnmap);
    if (!tif) return;
    uint16_t photometric = 0, bits = 0, samples = 0, planar = PLANARCONFIG_CONTIG;
    uint32_t w = 0, h = 0;
    std::optional<PixelBuffer> out;
    if (TIFFSetDirectory(tif, tdir_t(page)) && TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) &&
        photometric == PHOTOMETRIC_CIELAB && !TIFFIsTiled(tif) && TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) &&
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h) && w == img.columns() && h == img.rows() &&
        TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits) &&
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples) &&
        TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar) && (bits == 8 || bits == 16) &&
        samples >= 3 && planar == PLANARCONFIG_CONTIG &&
        size_t(TIFFScanlineSize(tif)) >= size_t(w) * samples * bits / 8) {
        std::vector<uint8_t> line(size_t(TIFFScanlineSize(tif)));
        out.emplace(int(w), int(h), 3, 8);
        for (uint32_t y = 0; y < h && out; ++y) {
            if (TIFFReadScanline(tif, line.data(), y, 0) < 0) {
                out.reset();
                break;
            }
            for (uint32_t x = 0; x < w; ++x) {
                double l, a, bb;
                if (bits == 8) {
                    const uint8_t* p = line.data() + size_t(x) * samples;
                    l = p[0] * 100.0 / 255;
                    a = int8_t(p[1]);
                    bb = int8_t(p[2]);
                } else {
                    uint16_t p[3];
                    std::memcpy(p, line.data() + size_t(x) * samples * 2, sizeof p);
                    l = p[0] * 100.0 / 65535;
                    a = int16_t(p[1]) / 256.0;
                    bb = int16_t(p[2]) / 256.0;
                }
                const auto rgb = labToSrgb(l, a, bb);
                for (int c = 0; c < 3; ++c)
                    out->at(int(x), int(y), c) = rgb[size_t(c)];
            }
        }
    }
    TIFFClose(tif);
    if (!out) return;
    img.colorSpace(Magick::RGBColorspace);
    storePixelBuffer(img, *out);
    img.matte(false);
}

} // namespace

int storedOrientation(const Magick::Image& header, std::span<const uint8_t> bytes, int code) {
    switch (code) {
    case FormatJxl: // GM's JPEG XL reader keeps the codestream's orientation and reports it
    case FormatTiff: {
        const int o = int(header.orientation());
        return o >= 1 && o <= 8 ? o : 1;
    }
    case FormatPng:
        if (const auto exif = pngChunk(bytes, "eXIf")) return exifOrientation(*exif);
        return 1;
    case FormatWebp:
        // GM's ping of a WebP file leaves its EXIF chunk out.
        if (const auto exif = riffChunk(bytes, "EXIF")) return exifOrientation(*exif);
        return 1;
    case FormatHeic:
    case FormatAvif: return 1;
    default: return exifOrientation(profileOf(header, "EXIF"));
    }
}

bool decoderTurnsPixels(int code) {
    return code == FormatHeic || code == FormatAvif;
}

void correctDecodedImage(Magick::Image& img, std::span<const uint8_t> bytes, int code, int page) {
    switch (code) {
    case FormatBmp:
    case FormatDib: fixBmpDirect(img, bytes); break;
    case FormatPng:
        fixPngColourKey(img, bytes);
        // GM's PNG reader skips the eXIf chunk: keep it as the image's EXIF block, so that saving keeps it.
        if (const auto exif = pngChunk(bytes, "eXIf"); exif && profileOf(img, "EXIF").empty())
            MagickLib::SetImageProfile(img.image(), "EXIF", exif->data(), exif->size());
        break;
    case FormatGif: fixGifCanvas(img, bytes); break;
    case FormatTiff: fixCieLabTiff(img, bytes, page); break;
    case FormatTga:
        // The grey and true-colour kinds have our own reader; GM's reader of the others ignores the
        // right-to-left origin bit.
        if (bytes.size() >= 18 && (bytes[17] & 0x10)) img.flop();
        break;
    default: break;
    }
}

bool isHarmlessDecoderWarning(const std::string& message) {
    // Warnings that mean data is missing stay errors: the picture would be cut short or grey.
    for (const std::string_view cut : {"Premature end", "premature end", "truncat", "Truncat", "Not enough",
                                       "not enough", "Insufficient", "unexpected end", "Unexpected end"})
        if (message.find(cut) != std::string::npos) return false;
    return true;
}

} // namespace qv::imaging
