// Saving: encoding in the chosen type with its options (own JPEG writer, GM for most others), keeping
// metadata where the target carries it, and adding pages to multi-page files.
#include "imaging/codecs/bmpwriter.h"
#include "imaging/codecs/icowriter.h"
#include "imaging/codecs/losslessjpeg.h"
#include "imaging/codecs/metafilereader.h"
#include "imaging/codecs/metafilewriter.h"
#include "imaging/codecs/pcxwriter.h"
#include "imaging/codecs/tgawriter.h"
#include "imaging/codecs/tiffexif.h"
#include "imaging/directsave.h"
#include "imaging/enginestate.h"
#include "imaging/exiforientation.h"
#include "imaging/fileio.h"
#include "imaging/formatdetect.h"
#include "imaging/jpegwriter.h"
#include "imaging/magickengine.h"
#include "imaging/pixelbridge.h"
#include "imaging/pngsave.h"
#include "imaging/tgareader.h"
#include "imaging/webpjxlwriter.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <list>
#include <optional>

namespace qv::imaging {

namespace {

std::vector<uint8_t> toBytes(const Magick::Blob& blob) {
    const auto* p = static_cast<const uint8_t*>(blob.data());
    return std::vector<uint8_t>(p, p + blob.length());
}

// An anonymous file in memory for an encoder to write by name. libtiff puts each directory and each
// odd-sized value on an even offset by seeking one byte on; in GM's memory blob that byte keeps
// whatever the heap held, in a file it reads as zero. So a TIFF always saves to the same bytes and
// carries no leftover memory.
class MemoryFile {
public:
    explicit MemoryFile(const std::string& fileName)
        : m_fileName(fileName), m_fd(::memfd_create("qv-encode", MFD_CLOEXEC)) {
        if (m_fd < 0)
            throw ImagingError(categoryFromErrno(errno), fileName, "no memory file for the encoder");
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    ~MemoryFile() { ::close(m_fd); }

    // The name GM opens it by, with the coder in front.
    std::string name(const std::string& magick) const {
        return magick + ":/proc/self/fd/" + std::to_string(m_fd);
    }

    // The encoded file whole; a failed or short read is an error, never a shorter file.
    std::vector<uint8_t> bytes() const {
        struct stat st {};
        if (::fstat(m_fd, &st) != 0)
            throw ImagingError(categoryFromErrno(errno), m_fileName,
                               "the encoder's memory file cannot be read");
        std::vector<uint8_t> out(size_t(st.st_size));
        size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::pread(m_fd, out.data() + done, out.size() - done, off_t(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                throw ImagingError(n < 0 ? categoryFromErrno(errno) : ErrorCategory::PathAccess, m_fileName,
                                   "the encoder's memory file could not be read back whole");
            done += size_t(n);
        }
        return out;
    }

private:
    std::string m_fileName;
    int m_fd;
};

std::vector<uint8_t> encodeJpegWithOptions(const Magick::Image& image, const SaveOptions& o) {
    const bool grey = o.jpgGrayscale;
    const int comps = grey ? 1 : 3;
    std::vector<uint8_t> pixels(size_t(image.columns()) * image.rows() * size_t(comps));
    Magick::Image flat = image;
    if (flat.colorSpace() == Magick::CMYKColorspace) flat.colorSpace(Magick::RGBColorspace);
    flat.write(0, 0, flat.columns(), flat.rows(), grey ? "I" : "RGB", Magick::CharPixel, pixels.data());
    const auto exif = exifWithUprightOrientation(profileOf(image, "EXIF"));
    JpegWriteOptions jo = jpegWriteOptions(o);
    jo.exif = exif;
    jo.icc = profileOf(image, "ICM");
    jo.xmp = profileOf(image, "XMP");
    jo.photoshop = profileOf(image, "8BIM");
    if (jo.photoshop.empty()) jo.photoshop = profileOf(image, "IPTC");
    return encodeJpeg(pixels, int(flat.columns()), int(flat.rows()), comps, jo);
}

// Types that hold no alpha show a transparent pixel as it would look over BackColor, the same for all.
bool holdsAlpha(int code) {
    switch (code) {
    case FormatBmp:
    case FormatDib:
    case FormatGif:
    case FormatTiff:
    case FormatIco:
    case FormatPng:
    case FormatTga:
    case FormatWebp:
    case FormatJxl: return true;
    default: return false;
    }
}

Magick::Image flattenedOnto(const Magick::Image& image, int32_t background) {
    Magick::Image bg(Magick::Geometry(image.columns(), image.rows()), colorFromLong(background));
    bg.composite(image, 0, 0, Magick::OverCompositeOp);
    bg.matte(false);
    copyMetadata(image, bg);
    return bg;
}

bool isGrey(const Magick::Image& image) {
    MagickLib::ExceptionInfo exception;
    MagickLib::GetExceptionInfo(&exception);
    const bool grey = MagickLib::IsGrayImage(image.constImage(), &exception) != 0;
    MagickLib::DestroyExceptionInfo(&exception);
    return grey;
}

// The colour a script names for GIF transparency (0x00BBGGRR), as the nearest entry of the palette the
// image has after quantizing: the exact colour is often gone by then.
Magick::Color nearestPaletteColour(const Magick::Image& image, int32_t named) {
    const MagickLib::Image* raw = image.constImage();
    if (raw->storage_class != MagickLib::PseudoClass || !raw->colormap || raw->colors == 0)
        return colorFromLong(named);
    const auto q = [](int v) { return int64_t(v) * 257; };
    const int64_t r = q(redOf(named)), g = q(greenOf(named)), b = q(blueOf(named));
    const MagickLib::PixelPacket* best = raw->colormap;
    int64_t bestDistance = INT64_MAX;
    for (unsigned long i = 0; i < raw->colors; ++i) {
        const MagickLib::PixelPacket& c = raw->colormap[i];
        const int64_t d =
            (c.red - r) * (c.red - r) + (c.green - g) * (c.green - g) + (c.blue - b) * (c.blue - b);
        if (d < bestDistance) {
            bestDistance = d;
            best = &c;
        }
    }
    return Magick::Color(best->red, best->green, best->blue);
}

// GIF has one transparent palette entry: pixels less than half opaque take it, the others are quantized
// to the remaining 255 colours. (GM's writer picks the transparent entry by colour, so an opaque pixel
// of the same colour as a transparent one became transparent too.)
Magick::Image withGifTransparency(const Magick::Image& image) {
    IndexedImage indexed = toIndexed(image, 255, true);
    const PixelBuffer alpha = toPixelBuffer(image, 8, 4);
    Rgb8 key{254, 0, 254};
    while (std::find(indexed.palette.begin(), indexed.palette.end(), key) != indexed.palette.end())
        key.g = uint8_t(key.g + 1);
    const auto keyIndex = uint8_t(indexed.palette.size());
    indexed.palette.push_back(key);
    for (size_t i = 0; i < indexed.indices.size(); ++i)
        if (alpha.samples[4 * i + 3] < 128) indexed.indices[i] = keyIndex;
    Magick::Image out = fromIndexed(indexed);
    copyMetadata(image, out);
    out.transparent(Magick::Color(Magick::Quantum(key.r * 257), Magick::Quantum(key.g * 257),
                                  Magick::Quantum(key.b * 257)));
    return out;
}

// One page as PCX: palette images of up to 256 colours as 8-bit with their palette, others as RGB.
// DCX pages are always RGB: readers that take a page's palette from the end of the whole file (Pillow)
// cannot read 8-bit pages of a DCX.
std::vector<uint8_t> pcxPage(const Magick::Image& page, bool rgbOnly = false) {
    const auto* raw = page.constImage();
    if (!rgbOnly && raw->storage_class == MagickLib::PseudoClass && raw->colors > 0 && raw->colors <= 256)
        return codecs::encodePcx(toIndexed(page));
    return codecs::encodePcx(toPixelBuffer(page, 8, 3));
}

Magick::CompressionType tiffCompression(int32_t code) {
    switch (code) {
    case 0: return Magick::NoCompression;
    case 1: return Magick::RLECompression; // PackBits
    case 2: return Magick::LZWCompression;
    case 3: return Magick::ZipCompression;
    case 4: return Magick::JPEGCompression;
    case 5: return Magick::FaxCompression;
    case 6: return Magick::Group4Compression;
    case 7: return Magick::LZMACompression;
    case 8: return Magick::ZSTDCompression;
    case 9: return Magick::WebPCompression;
    default: return Magick::LZWCompression;
    }
}

// Prepares a copy of the image for a GM coder; never touches the engine's image (the GIF writer, for
// one, quantizes the image it is given).
Magick::Image prepared(const Magick::Image& image, int code, const SaveOptions& o, std::string& magick) {
    Magick::Image img = image;
    img.page(Magick::Geometry(0, 0, 0, 0));
    switch (code) {
    case FormatBmp:
    case FormatDib:
        magick = img.matte() ? "BMP" : "BMP3";
        img.depth(8);
        break;
    case FormatGif:
        magick = o.gifType == 0 ? "GIF87" : "GIF";
        // Reduced by our quantizer first, so GM's slow one has nothing left to do.
        if (img.matte()) {
            img = withGifTransparency(img);
        } else if (!(img.classType() == Magick::PseudoClass && img.constImage()->colors <= 256)) {
            Magick::Image palettised = fromIndexed(toIndexed(img, 256, true));
            copyMetadata(img, palettised);
            img = palettised;
        }
        if (o.gifInterlaced) img.interlaceType(Magick::LineInterlace);
        if (o.gifTransparent) img.transparent(nearestPaletteColour(img, o.gifTColor));
        break;
    case FormatTiff:
        magick = "TIFF";
        img.compressType(tiffCompression(o.tifCompression));
        if (o.tifCompression == 5 || o.tifCompression == 6) img.type(Magick::BilevelType);
        if (o.tifCompression == 4 || o.tifCompression == 9) img.depth(8);
        // Alpha is written as unassociated alpha (ExtraSamples 2), not as an unspecified extra sample.
        img.defineValue("tiff", "alpha", "unassociated");
        // Grey pages as MinIsBlack grey at their depth (16-bit grey stays 16-bit), never as a palette.
        if (o.tifCompression != 5 && o.tifCompression != 6 && isGrey(img)) {
            img.classType(Magick::DirectClass);
            img.type(img.matte() ? Magick::GrayscaleMatteType : Magick::GrayscaleType);
        }
        break;
    case FormatPbm:
    case FormatPgm:
    case FormatPpm: {
        magick = code == FormatPbm ? "PBM" : code == FormatPgm ? "PGM" : "PPM";
        img.depth(8);
        const int32_t plain = code == FormatPbm ? o.pbmType : code == FormatPgm ? o.pgmType : o.ppmType;
        if (plain) img.quality(0);
        if (code == FormatPgm) img.type(Magick::GrayscaleType);
        if (code == FormatPbm) img.type(Magick::BilevelType);
        break;
    }
    case FormatTga:
        magick = "TGA";
        img.depth(8);
        break;
    default: throw ImagingError(ErrorCategory::InvalidArgument, "", "no writer for this type");
    }
    return img;
}

// WebP and JPEG XL through their libraries, at the lossy quality JPEG uses (SaveJPGLumFactor), with
// the colour profile, EXIF and XMP of the source.
std::vector<uint8_t> encodeModern(const Magick::Image& image, int code, const SaveOptions& o) {
    ModernWriteOptions mo;
    mo.quality = o.jpgLumFactor;
    mo.exif = profileOf(image, "EXIF");
    mo.icc = profileOf(image, "ICM");
    mo.xmp = profileOf(image, "XMP");
    // Pixels not turned on load (auto-orientation off) keep their orientation in the codestream.
    mo.orientation = exifOrientation(mo.exif);
    const bool alpha = image.matte();
    const int w = int(image.columns()), h = int(image.rows());
    if (code == FormatWebp) {
        const PixelBuffer px = toPixelBuffer(image, 8, alpha ? 4 : 3);
        const std::vector<uint8_t> bytes(px.samples.begin(), px.samples.end());
        return encodeWebp(bytes, w, h, px.channels, mo);
    }
    // JPEG XL keeps grey as grey and 16-bit samples as 16 bits.
    const bool grey = isGrey(image);
    const int bits = image.depth() > 8 ? 16 : 8;
    const PixelBuffer px = toPixelBuffer(image, bits, grey ? (alpha ? 2 : 1) : (alpha ? 4 : 3));
    if (bits == 16)
        return encodeJxl(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(px.samples.data()),
                                                  px.samples.size() * 2),
                         w, h, px.channels, 16, mo);
    const std::vector<uint8_t> bytes(px.samples.begin(), px.samples.end());
    return encodeJxl(bytes, w, h, px.channels, 8, mo);
}

// Lossless JPEG through our own encoder. SaveLJPCompType: 0 grey when the image is grey, else RGB;
// 1 always grey; 2 always RGB. SaveLJPCompMethod: 0 optimal Huffman tables, 1 the default tables.
std::vector<uint8_t> encodeLjp(const Magick::Image& image, const SaveOptions& o) {
    PixelBuffer rgb = toPixelBuffer(image, 16, 3);
    bool grey = o.ljpCompType == 1;
    if (o.ljpCompType == 0) {
        grey = true;
        for (size_t i = 0; i < rgb.samples.size() && grey; i += 3)
            grey = rgb.samples[i] == rgb.samples[i + 1] && rgb.samples[i] == rgb.samples[i + 2];
    }
    const bool wide = image.depth() > 8;
    PixelBuffer out(rgb.width, rgb.height, grey ? 1 : 3, wide ? 16 : 8);
    const size_t n = size_t(rgb.width) * size_t(rgb.height);
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < out.channels; ++c) {
            const uint16_t v =
                grey ? uint16_t((uint32_t(rgb.samples[3 * i]) * 299 + uint32_t(rgb.samples[3 * i + 1]) * 587 +
                                 uint32_t(rgb.samples[3 * i + 2]) * 114 + 500) /
                                1000)
                     : rgb.samples[3 * i + size_t(c)];
            out.samples[i * size_t(out.channels) + size_t(c)] = wide ? v : uint16_t(v >> 8);
        }
    codecs::LosslessJpegOptions lo;
    lo.predictor = o.ljpPrediction;
    lo.optimalHuffman = o.ljpCompMethod == 0;
    return codecs::encodeLosslessJpeg(out, lo);
}

} // namespace

std::vector<uint8_t> encodeImage(const Magick::Image& image, int code, const SaveOptions& o,
                                 int32_t background, const std::vector<uint8_t>& existing,
                                 const std::string& fileName) {
    if (image.matte() && !holdsAlpha(code) && code != FormatPic && findFormat(code))
        return encodeImage(flattenedOnto(image, background), code, o, background, existing, fileName);
    const FormatInfo* info = findFormat(code);
    if (!info)
        throw ImagingError(ErrorCategory::InvalidArgument, fileName,
                           "unknown save file type " + std::to_string(code));
    if (code == FormatPic)
        throw ImagingError(ErrorCategory::InvalidFormat, fileName,
                           "the PIC format has no public description; this program cannot write PIC files");
    if (!info->canWrite)
        throw ImagingError(ErrorCategory::InvalidFormat, fileName, info->description + " cannot be written");
    if (code == FormatJpeg || code == FormatJif) return encodeJpegWithOptions(image, o);
    if (code == FormatLjp) return encodeLjp(image, o);
    // Our own PNG encoder: deflate on every CPU, metadata in the chunks readers look for.
    if (code == FormatPng) return encodePngFile(image, o.pngInterlaced);
    if (code == FormatWebp || code == FormatJxl) return encodeModern(image, code, o);
    // Our own PCX and DCX writers: GM's write a header other readers refuse (encoding 0, odd line
    // lengths) and corrupt memory on palette images of more than 256 colours.
    if (code == FormatPcx) return pcxPage(image);
    // Grey and 1-bit images as 8-bit grey Targa (GM writes 1-bit ones with a depth other readers refuse).
    if (code == FormatTga && !image.matte() && isGrey(image))
        return codecs::encodeGreyTga(toPixelBuffer(image, 8, 1));
    if (code == FormatDcx) {
        std::vector<std::vector<uint8_t>> pages;
        if (!existing.empty()) {
            std::list<Magick::Image> old;
            Magick::readImages(&old, Magick::Blob(existing.data(), existing.size()));
            for (const auto& p : old)
                pages.push_back(pcxPage(p.matte() ? flattenedOnto(p, background) : p, true));
        }
        pages.push_back(pcxPage(image, true));
        return codecs::encodeDcx(pages);
    }
    if (code == FormatIco) {
        // Icons hold at most 256 pixels a side: larger images are scaled down to fit, keeping the aspect.
        Magick::Image icon = image;
        if (icon.columns() > 256 || icon.rows() > 256) icon.resize(Magick::Geometry(256, 256));
        return codecs::encodeIco(toPixelBuffer(icon, 8));
    }
    if (code == FormatWmf) return codecs::encodeWmf(toPixelBuffer(image, 8, 3));
    if (code == FormatWpg) return codecs::encodeWpg(toIndexed(image));
    if (code == FormatRle) return codecs::encodeBmp(toIndexed(image), codecs::BmpCompression::Rle8);
    std::string magick;
    Magick::Image img = prepared(image, code, o, magick);
    // TIFF goes through a memory file, the other types through GM's memory blob.
    std::optional<MemoryFile> file;
    if (code == FormatTiff) file.emplace(fileName);
    Magick::Blob blob;
    if (!existing.empty() && info->multiPage) {
        std::list<Magick::Image> pages;
        Magick::readImages(&pages, Magick::Blob(existing.data(), existing.size()));
        for (auto& p : pages)
            if (code == FormatTiff) p.compressType(tiffCompression(o.tifCompression));
        pages.push_back(img);
        for (auto& p : pages)
            p.magick(magick);
        try {
            if (file)
                Magick::writeImages(pages.begin(), pages.end(), file->name(magick), true);
            else
                Magick::writeImages(pages.begin(), pages.end(), &blob, true);
        } catch (const Magick::Warning&) {
            // A coder's warning (for example libpng noting an sRGB profile) leaves a complete file.
        }
    } else {
        img.magick(magick);
        try {
            if (file)
                img.write(file->name(magick));
            else
                img.write(&blob, magick);
        } catch (const Magick::Warning&) {
            // As above: the encoded bytes are complete.
        }
    }
    std::vector<uint8_t> bytes = file ? file->bytes() : toBytes(blob);
    if (bytes.empty())
        throw ImagingError(ErrorCategory::InvalidFormat, fileName,
                           "the ." + info->extension + " encoder produced no data");
    // TIFF: GM leaves EXIF out; its tags go into the first page's directory and an EXIF sub-directory.
    if (code == FormatTiff && existing.empty()) return codecs::tiffWithExif(bytes, profileOf(image, "EXIF"));
    return bytes;
}

void MagickEngine::saveFile() {
    m->requireImage("SaveFile");
    if (m->save.fileName.empty())
        throw ImagingError(ErrorCategory::InvalidArgument, "", "SaveFile: no save file name is set");
    const std::string& target = m->save.fileName;
    try {
        // A JPEG not yet decoded, saved as JPEG or WebP, goes from libjpeg to the encoder directly.
        std::optional<std::vector<uint8_t>> direct;
        try {
            direct = tryDirectSave(*m, m->save.fileType, m->save);
        } catch (...) {
            rethrowAsImagingError(target, ErrorCategory::InvalidFormat);
        }
        if (direct) {
            throwIfInterrupted(target);
            m->writer(target, *direct);
            m->lastError = 0;
            return;
        }
        m->ensureDecoded();
        NumericLocaleGuard locale;
        std::vector<uint8_t> existing;
        const FormatInfo* info = findFormat(m->save.fileType);
        std::error_code ec;
        if (m->save.multiPage && info && info->multiPage && std::filesystem::is_regular_file(target, ec)) {
            existing = readImageFile(target, maxImageFileBytes(m->pixelLimit, m->memoryBudget));
            if (detectFormat(existing, target).code != m->save.fileType)
                throw ImagingError(ErrorCategory::InvalidFormat, target,
                                   "cannot add a page: the existing file is not a ." + info->extension +
                                       " file");
        }
        std::vector<uint8_t> bytes;
        try {
            bytes = encodeImage(m->image, m->save.fileType, m->save, m->backColor, existing, target);
        } catch (...) {
            rethrowAsImagingError(target, ErrorCategory::InvalidFormat);
        }
        // An encoder the monitor stopped may return part of the file: nothing is written.
        throwIfInterrupted(target);
        m->writer(target, bytes);
    } catch (const ImagingError& e) {
        m->lastError = e.vbNumber();
        throw;
    } catch (const std::system_error& e) {
        const ImagingError err(categoryFromErrno(e.code().value()), target, e.code().message());
        m->lastError = err.vbNumber();
        throw err;
    } catch (...) {
        try {
            rethrowAsImagingError(target, ErrorCategory::PathAccess);
        } catch (const ImagingError& e) {
            m->lastError = e.vbNumber();
            throw;
        }
    }
    m->lastError = 0;
}

} // namespace qv::imaging
