// MagickEngine loading: the facts read at once from the header, the decode left for later where it
// may be, our own decoders for the files GM reads wrongly, the limits checked first, and page counts.
#include "imaging/magickengine.h"

#include "imaging/animatedwebp.h"
#include "imaging/codecs/losslessjpeg.h"
#include "imaging/codecs/metafilereader.h"
#include "imaging/enginestate.h"
#include "imaging/exiforientation.h"
#include "imaging/fileio.h"
#include "imaging/formatdetect.h"
#include "imaging/headerscan.h"
#include "imaging/icoreader.h"
#include "imaging/jpegreader.h"
#include "imaging/pixelbridge.h"
#include "imaging/readerfixes.h"
#include "imaging/tgareader.h"

#include <cctype>
#include <cstdio>

namespace qv::imaging {

namespace {

// Refuses a file whose first bytes already show an image over the limits, before the rest is read.
// Headers that the first bytes do not hold (a TIFF directory at the end) are checked after the read.
void checkHeaderPrefix(EngineState& s, std::span<const uint8_t> prefix, const std::string& name) {
    NumericLocaleGuard locale;
    const DetectedFormat detected = detectFormat(prefix, name);
    if (detected.code == FormatPic || detected.losslessJpeg) return;
    Magick::Image header;
    try {
        if (!detected.magickHint.empty()) header.magick(detected.magickHint);
        header.ping(Magick::Blob(prefix.data(), prefix.size()));
    } catch (const Magick::ErrorResourceLimit&) {
        rethrowAsImagingError(name, ErrorCategory::InvalidFormat);
    } catch (const Magick::Exception& e) {
        // GM's own limits refuse the image already; anything else (the header runs past the first
        // bytes, the body is missing) waits for the whole file.
        if (std::string_view(e.what()).find("exceeds resource limit") != std::string_view::npos)
            rethrowAsImagingError(name, ErrorCategory::InvalidFormat);
        return;
    } catch (...) {
        return;
    }
    if (header.columns() > 0 && header.rows() > 0)
        s.requireLoadFits(name, int64_t(header.columns()), int64_t(header.rows()));
}

// Bits per pixel as the file stores them, judged from the header facts.
int bitsPerPixelOf(const Magick::Image& img, int code) {
    const auto* raw = img.constImage();
    const bool alpha = img.matte();
    const int depth = int(img.depth()) > 8 ? 16 : 8;
    if (code == FormatPbm) return 1;
    // A header read fills no pixels, so GM's grey flag means nothing yet; palette facts are real.
    if (raw->storage_class == MagickLib::PseudoClass && raw->colors > 0) {
        if (raw->colors <= 2) return 1;
        if (raw->colors <= 16) return 4;
        if (raw->colors <= 256) return 8;
        return alpha ? 2 * depth : depth; // a grey ramp deeper than 8 bits
    }
    if (code == FormatPgm) return alpha ? 2 * depth : depth;
    return (alpha ? 4 : 3) * depth;
}

} // namespace

ImageFacts MagickEngine::facts() const {
    return {m->fileName, m->width, m->height, m->bpp, m->fileSize, m->format};
}

void MagickEngine::load(const std::string& nativePath) {
    if (nativePath.empty()) {
        m->hasImage = m->decoded = false;
        m->image = Magick::Image();
        m->pending.clear();
        m->pendingCrop.reset();
        m->deferredOps.clear();
        m->undo.reset();
        m->separationSource.reset();
        m->fileName.clear();
        m->width = m->height = m->bpp = 0;
        m->fileSize = 0;
        m->format = FormatUnknown;
        m->lastError = 0;
        m->changed();
        return;
    }
    if (m->readAhead) m->readAhead->loading(nativePath);
    try {
        applyResourceLimits(m->pixelLimit, m->memoryBudget);
        loadFromBytes(readImageFile(nativePath, maxImageFileBytes(m->pixelLimit, m->memoryBudget),
                                    [&](std::span<const uint8_t> prefix) {
                                        checkHeaderPrefix(*m, prefix, nativePath);
                                    }),
                      nativePath);
    } catch (const ImagingError& e) {
        m->lastError = e.vbNumber();
        throw;
    }
}

void MagickEngine::loadFromBytes(std::vector<uint8_t> bytes, const std::string& nameHint) {
    NumericLocaleGuard locale;
    auto fail = [&](ErrorCategory c, const std::string& reason) {
        m->lastError = vbErrorNumber(c);
        throw ImagingError(c, nameHint, reason);
    };
    if (bytes.empty()) fail(ErrorCategory::InvalidFormat, "the file is empty");
    const DetectedFormat detected = detectFormat(bytes, nameHint);
    // GM's plain PNM reader needs white space after the last sample.
    if ((detected.code == FormatPbm || detected.code == FormatPgm || detected.code == FormatPpm) &&
        bytes[1] <= '3' && !std::isspace(bytes.back()))
        bytes.push_back('\n');
    if (detected.code == FormatPic)
        fail(ErrorCategory::InvalidFormat,
             "the PIC format has no public description; this program cannot read PIC files");
    if (detected.losslessJpeg) {
        loadWithOwnDecoder(std::move(bytes), nameHint, FormatLjp);
        return;
    }
    if (detected.code == FormatWmf && codecs::isBitmapMetafile(bytes)) {
        loadWithOwnDecoder(std::move(bytes), nameHint, FormatWmf);
        return;
    }
    // GM's TGA coder refuses grey images with alpha, ignores the right-to-left bit and the fourth byte.
    if (detected.code == FormatTga && isOwnTga(bytes)) {
        loadWithOwnDecoder(std::move(bytes), nameHint, FormatTga);
        return;
    }
    // GM's icon coder replaces the alpha of 32-bit entries by their 1-bit mask.
    if (detected.code == FormatIco && isTrueColourIcoEntry(bytes, m->pageNbr)) {
        loadWithOwnDecoder(std::move(bytes), nameHint, FormatIco);
        return;
    }
    // GM's WebP coder returns no data for an animation.
    if (detected.code == FormatWebp && isAnimatedWebp(bytes)) {
        loadWithOwnDecoder(std::move(bytes), nameHint, FormatWebp);
        return;
    }
    // Formats GM can only fail on with a generic message get a reason that says what is wrong.
    if ((detected.code == FormatJpeg || detected.code == FormatJif) && jpegSamplePrecision(bytes) > 8)
        fail(ErrorCategory::InvalidFormat,
             std::to_string(jpegSamplePrecision(bytes)) +
                 "-bit JPEG is not supported (the JPEG library here decodes 8-bit samples only)");
    if (detected.code == FormatWpg && wpgContent(bytes) == WpgContent::VectorOnly)
        fail(ErrorCategory::InvalidFormat,
             "the WPG file holds only vector drawing; this program reads the bitmaps of WPG files only");
    // A metafile that is not a bitmap we can read exactly goes to GM's renderer, which handles a subset
    // of the records; its failures are reported as such.
    auto explained = [&](const ImagingError& e) {
        if (detected.code != FormatWmf || e.category() != ErrorCategory::InvalidFormat) return e;
        return ImagingError(e.category(), e.file(),
                            "the metafile uses drawing records the metafile renderer cannot handle (" +
                                e.reason() + ")");
    };

    applyResourceLimits(m->pixelLimit, m->memoryBudget);
    Magick::Image header;
    int orientation = 1;
    // A JPEG's facts come from its markers: GM's header read starts a full decompression, which for a
    // progressive file decodes the whole photo. GM reads the files the marker walk cannot vouch for.
    std::optional<JpegFacts> jpeg;
    if (m->directJpeg && (detected.code == FormatJpeg || detected.code == FormatJif))
        jpeg = readJpegFacts(bytes);
    try {
        if (!detected.magickHint.empty()) header.magick(detected.magickHint);
        if (detected.code == FormatWmf) header.density(Magick::Geometry(96, 96));
        const Magick::Blob blob(bytes.data(), bytes.size());
        try {
            if (!jpeg) header.ping(blob);
        } catch (const Magick::Warning&) {
            // Warnings about the body (a truncated JPEG) surface when the pixels are decoded.
        }
        const auto columns = jpeg ? unsigned(jpeg->width) : unsigned(header.columns());
        const auto rows = jpeg ? unsigned(jpeg->height) : unsigned(header.rows());
        if (columns == 0 || rows == 0) fail(ErrorCategory::InvalidFormat, "the file holds no image");
        m->requireLoadFits(nameHint, int64_t(columns), int64_t(rows));
        if (m->init[int(InitSetting::AutoOrient)])
            orientation = jpeg ? jpeg->orientation
                               : storedOrientation(header, bytes,
                                                   detected.code != FormatUnknown
                                                       ? detected.code
                                                       : formatFromMagick(header.magick(), 0));
    } catch (const ImagingError&) {
        throw; // our own findings (size, limit) say what they mean already
    } catch (...) {
        try {
            rethrowAsImagingError(nameHint, ErrorCategory::InvalidFormat);
        } catch (const ImagingError& e) {
            m->lastError = e.vbNumber();
            throw explained(e);
        }
    }

    const int code = formatFromMagick(header.magick(), detected.code);
    // The new image replaces the old one only once it has been read completely, unless decoding is
    // deferred (then a damaged body surfaces at the first operation that needs the pixels).
    EngineState next;
    next.pending = std::move(bytes);
    next.magickHint = detected.magickHint;
    next.pendingOrientation = orientation;
    next.pageNbr = m->pageNbr;
    next.fileName = nameHint;
    next.hasImage = true;
    const bool defer = m->init[int(InitSetting::DeferredDecode)] && (code == FormatJpeg || code == FormatJif);
    const int64_t size = int64_t(next.pending.size());
    if (!defer) {
        try {
            next.ensureDecoded();
        } catch (const ImagingError& e) {
            m->lastError = e.vbNumber();
            throw explained(e);
        }
    }
    m->image = next.decoded ? next.image : Magick::Image();
    m->pending = std::move(next.pending);
    m->magickHint = next.magickHint;
    m->pendingOrientation = orientation;
    m->decoded = next.decoded;
    m->hasImage = true;
    m->fileName = nameHint;
    m->fileSize = size;
    m->format = code;
    m->save.fileType = code;
    // A JPEG read by GM is 8 bits a sample, grey ones as a grey palette.
    m->bpp = jpeg ? (jpeg->grey ? 8 : 24) : bitsPerPixelOf(header, code);
    const bool turned = orientation >= 5;
    const auto columns = jpeg ? int32_t(jpeg->width) : int32_t(header.columns());
    const auto rows = jpeg ? int32_t(jpeg->height) : int32_t(header.rows());
    m->width = turned ? rows : columns;
    m->height = turned ? columns : rows;
    m->refreshFacts(); // a decoded page other than the first has its own size
    m->pendingCrop.reset();
    m->deferredOps.clear();
    m->undo.reset();
    m->separationSource.reset();
    m->lastError = 0;
    m->changed();
}

void MagickEngine::loadWithOwnDecoder(std::vector<uint8_t> bytes, const std::string& nameHint, int code) {
    // Our own decoders: GM's JPEG coder has no lossless process, its metafile renderer resamples
    // the one bitmap of a bitmap-only metafile, its TGA coder mishandles grey+alpha, right-to-left and
    // 32-bit images, and its
    // icon coder drops the alpha of 32-bit entries, and its WebP coder reads no animation.
    try {
        PixelBuffer decoded;
        int bpp = 24;
        if (code == FormatLjp) {
            const auto info = codecs::probeLosslessJpeg(bytes);
            if (int64_t(info.width) * info.height > m->pixelLimit)
                throw ImagingError(ErrorCategory::InvalidFormat, nameHint,
                                   "the image is too large (" + std::to_string(info.width) + " x " +
                                       std::to_string(info.height) + " pixels; the limit is " +
                                       std::to_string(m->pixelLimit) + " pixels)");
            decoded = codecs::decodeLosslessJpeg(bytes, size_t(m->pixelLimit));
            bpp = info.components * info.precision;
        } else if (code == FormatIco) {
            decoded = decodeTrueColourIcoEntry(bytes, m->pageNbr, size_t(m->pixelLimit));
            bpp = 32;
        } else if (code == FormatWebp) {
            decoded = decodeAnimatedWebp(bytes, m->pageNbr, size_t(m->pixelLimit));
            bpp = 8 * decoded.channels;
        } else if (code == FormatTga) {
            decoded = decodeTga(bytes, size_t(m->pixelLimit));
            bpp = 8 * decoded.channels;
        } else {
            decoded = codecs::decodeBitmapMetafile(bytes, size_t(m->pixelLimit));
        }
        Magick::Image img = fromPixelBuffer(decoded);
        if (decoded.channels <= 2)
            img.type(decoded.hasAlpha() ? Magick::GrayscaleMatteType : Magick::GrayscaleType);
        if (decoded.bitsPerSample > 8) img.depth(16);
        m->replaceImage(img);
        m->undo.reset();
        m->separationSource.reset();
        m->fileName = nameHint;
        m->fileSize = int64_t(bytes.size());
        m->format = code;
        m->save.fileType = code;
        m->bpp = bpp;
        m->lastError = 0;
    } catch (...) {
        try {
            rethrowAsImagingError(nameHint, ErrorCategory::InvalidFormat);
        } catch (const ImagingError& e) {
            m->lastError = e.vbNumber();
            throw;
        }
    }
}

int32_t MagickEngine::numPages(const std::string& nativePath) {
    const std::vector<uint8_t> bytes =
        readImageFile(nativePath, maxImageFileBytes(m->pixelLimit, m->memoryBudget));
    const DetectedFormat d = detectFormat(bytes, nativePath);
    // Single-image files that our own readers take, some of which GM cannot even ping.
    if (d.code == FormatPic || d.losslessJpeg || (d.code == FormatTga && isOwnTga(bytes)) ||
        (d.code == FormatWmf && codecs::isBitmapMetafile(bytes)))
        return 1;
    NumericLocaleGuard locale;
    MagickLib::ExceptionInfo exception;
    MagickLib::GetExceptionInfo(&exception);
    MagickLib::ImageInfo* info = MagickLib::CloneImageInfo(nullptr);
    // A "CODER:" file name makes GM use that coder for formats it cannot recognise by content.
    if (!d.magickHint.empty())
        std::snprintf(info->filename, sizeof info->filename, "%s:", d.magickHint.c_str());
    MagickLib::Image* list = MagickLib::PingBlob(info, bytes.data(), bytes.size(), &exception);
    const std::string reason = exception.reason ? exception.reason : "";
    const bool failed = list == nullptr;
    const int32_t count = list ? int32_t(MagickLib::GetImageListLength(list)) : 0;
    if (list) MagickLib::DestroyImageList(list);
    MagickLib::DestroyImageInfo(info);
    MagickLib::DestroyExceptionInfo(&exception);
    if (failed) {
        m->lastError = 321;
        throw ImagingError(ErrorCategory::InvalidFormat, nativePath,
                           reason.empty() ? "unreadable image file" : reason);
    }
    return count;
}

} // namespace qv::imaging
