// EngineState helpers: decoding, guarded modification with undo and area, error translation, file I/O.
#include "imaging/enginestate.h"

#include "imaging/codecs/pixelbuffer.h"
#include "imaging/exiforientation.h"
#include "imaging/fileio.h"
#include "imaging/formatdetect.h"
#include "imaging/interrupt.h"
#include "imaging/pixelbridge.h"
#include "imaging/readerfixes.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <list>
#include <locale.h>
#include <new>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::imaging {

NumericLocaleGuard::NumericLocaleGuard() {
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    if (cLocale) m_previous = uselocale(cLocale);
}

NumericLocaleGuard::~NumericLocaleGuard() {
    if (m_previous) uselocale(static_cast<locale_t>(m_previous));
}

std::string cleanMagickMessage(const std::string& text) {
    std::string_view v = text;
    if (v.starts_with("Magick: ")) v.remove_prefix(8);
    if (const auto pos = v.find(" reported by "); pos != std::string_view::npos) v = v.substr(0, pos);
    std::string s;
    if (const auto pos = v.find(" ()"); pos != std::string_view::npos) {
        s.append(v.substr(0, pos));
        s.append(v.substr(pos + 3));
    } else {
        s.assign(v);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '.'))
        s.pop_back();
    return s.empty() ? std::string("unknown imaging error") : s;
}

void throwIfInterrupted(const std::string& file) {
    if (interruptRequested())
        throw ImagingError(ErrorCategory::Interrupted, file, "the operation was interrupted");
}

void rethrowAsImagingError(const std::string& file, ErrorCategory fallback) {
    // An operation the progress monitor stopped fails with whatever GM makes of it: report the reason.
    throwIfInterrupted(file);
    try {
        throw;
    } catch (const ImagingError&) {
        throw;
    } catch (const Magick::ErrorResourceLimit& e) {
        // GM's limits (pixels, width, height) guard hostile headers: report them as a refused image.
        throw ImagingError(
            fallback == ErrorCategory::InvalidFormat ? ErrorCategory::InvalidFormat
                                                     : ErrorCategory::OutOfMemory,
            file, "the image is too large or needs too much memory (" + cleanMagickMessage(e.what()) + ")");
    } catch (const Magick::WarningResourceLimit& e) {
        throw ImagingError(ErrorCategory::OutOfMemory, file, cleanMagickMessage(e.what()));
    } catch (const Magick::ErrorMissingDelegate& e) {
        throw ImagingError(ErrorCategory::InvalidFormat, file,
                           "unsupported image format (" + cleanMagickMessage(e.what()) + ")");
    } catch (const Magick::ErrorCorruptImage& e) {
        throw ImagingError(ErrorCategory::InvalidFormat, file, cleanMagickMessage(e.what()));
    } catch (const Magick::WarningCorruptImage& e) {
        throw ImagingError(ErrorCategory::InvalidFormat, file, cleanMagickMessage(e.what()));
    } catch (const Magick::Exception& e) {
        // Some coders (PNG) report GM's limits as their own error rather than as a resource limit.
        if (std::string_view(e.what()).find("exceeds resource limit") != std::string_view::npos)
            throw ImagingError(fallback == ErrorCategory::InvalidFormat ? ErrorCategory::InvalidFormat
                                                                        : ErrorCategory::OutOfMemory,
                               file,
                               "the image is too large or needs too much memory (" +
                                   cleanMagickMessage(e.what()) + ")");
        throw ImagingError(fallback, file, cleanMagickMessage(e.what()));
    } catch (const CodecError& e) {
        throw ImagingError(fallback, file, e.what());
    } catch (const std::bad_alloc&) {
        throw ImagingError(ErrorCategory::OutOfMemory, file, "not enough memory for the image");
    } catch (const std::exception& e) {
        throw ImagingError(fallback, file, e.what());
    } catch (...) {
        throw ImagingError(fallback, file, "unknown imaging error");
    }
}

int bitsPerPixelOfImage(const Magick::Image& image, int previousBpp) {
    const MagickLib::Image* raw = image.constImage();
    const bool alpha = raw->matte != 0;
    const int depth = raw->depth > 8 ? 16 : 8;
    if (raw->storage_class == MagickLib::PseudoClass && raw->colors > 0 && raw->colors <= 256)
        return raw->colors <= 2 ? 1 : raw->colors <= 16 ? 4 : 8;
    const int greyBpp = alpha ? 2 * depth : depth;
    if (previousBpp <= 8 || previousBpp == greyBpp) {
        // GM's check stops at the first pixel that is not grey, or trusts its flag for images known
        // to be grey.
        MagickLib::ExceptionInfo exception;
        MagickLib::GetExceptionInfo(&exception);
        const bool grey = MagickLib::IsGrayImage(raw, &exception) != 0;
        MagickLib::DestroyExceptionInfo(&exception);
        if (grey) return greyBpp;
    }
    return (alpha ? 4 : 3) * depth;
}

void updateExifForPixels(Magick::Image& image) {
    const std::span<const uint8_t> exif = profileOf(image, "EXIF");
    if (exif.empty()) return;
    const auto fixed = exifForEditedImage(exif, uint32_t(image.columns()), uint32_t(image.rows()));
    image.modifyImage();
    MagickLib::SetImageProfile(image.image(), "EXIF", fixed.data(), fixed.size());
}

Magick::Color colorFromLong(int32_t bgr) {
    const auto q = [](int v) { return Magick::Quantum(v * 257); };
    return Magick::Color(q(redOf(bgr)), q(greenOf(bgr)), q(blueOf(bgr)));
}

void EngineState::requireImage(const char* operation) {
    if (!hasImage) refuse(std::string(operation) + ": no image is loaded");
}

namespace {
// Bytes of w x h decoded pixels plus `extra` pixels, saturating instead of overflowing.
int64_t pixelBytes(int64_t w, int64_t h, int64_t extra = 0) {
    const double bytes = (double(std::max<int64_t>(w, 0)) * double(std::max<int64_t>(h, 0)) + double(extra)) *
                         double(kBytesPerPixel);
    return bytes >= 9.2e18 ? INT64_MAX : int64_t(bytes);
}

std::string megabytes(int64_t bytes) {
    return std::to_string(bytes / (1 << 20) + (bytes % (1 << 20) != 0)) + " MB";
}
} // namespace

void EngineState::requireWithinLimit(const char* operation, int64_t w, int64_t h) {
    const int64_t current = hasImage ? int64_t(std::max(width, 0)) * std::max(height, 0) : 0;
    std::string reason;
    if (w > 0 && h > 0 && w > pixelLimit / h)
        reason = "the image is too large or needs too much memory (" + std::to_string(w) + " x " +
                 std::to_string(h) + " pixels; the limit is " + std::to_string(pixelLimit) + " pixels)";
    if (reason.empty()) {
        requireMemory(operation, pixelBytes(w, h, current),
                      "the result of " + std::to_string(w) + " x " + std::to_string(h) +
                          " pixels together with the current image");
        return;
    }
    lastError = vbErrorNumber(ErrorCategory::OutOfMemory);
    throw ImagingError(ErrorCategory::OutOfMemory, fileName, std::string(operation) + ": " + reason);
}

void EngineState::requireMemory(const char* operation, int64_t bytes, const std::string& what) {
    if (bytes <= memoryBudget) return;
    lastError = vbErrorNumber(ErrorCategory::OutOfMemory);
    throw ImagingError(ErrorCategory::OutOfMemory, fileName,
                       std::string(operation) + ": " + what + " needs about " + megabytes(bytes) +
                           ", more than the memory budget of " + megabytes(memoryBudget));
}

void EngineState::requireLoadFits(const std::string& file, int64_t w, int64_t h) {
    if (w > pixelLimit / std::max<int64_t>(h, 1)) {
        lastError = vbErrorNumber(ErrorCategory::InvalidFormat);
        throw ImagingError(ErrorCategory::InvalidFormat, file,
                           "the image is too large (" + std::to_string(w) + " x " + std::to_string(h) +
                               " pixels; the limit is " + std::to_string(pixelLimit) + " pixels)");
    }
    if (pixelBytes(w, h) > memoryBudget) {
        lastError = vbErrorNumber(ErrorCategory::OutOfMemory);
        throw ImagingError(ErrorCategory::OutOfMemory, file,
                           "loading the image (" + std::to_string(w) + " x " + std::to_string(h) +
                               " pixels) needs about " + megabytes(pixelBytes(w, h)) +
                               ", more than the memory budget of " + megabytes(memoryBudget));
    }
}

void EngineState::refuse(const std::string& reason) {
    lastError = vbErrorNumber(ErrorCategory::InvalidArgument);
    throw ImagingError(ErrorCategory::InvalidArgument, fileName, reason);
}

namespace {
void applyOrientation(Magick::Image& img, int orientation) {
    switch (orientation) {
    case 2: img.flop(); break;
    case 3: img.rotate(180); break;
    case 4: img.flip(); break;
    case 5:
        img.rotate(90);
        img.flop();
        break;
    case 6: img.rotate(90); break;
    case 7:
        img.rotate(90);
        img.flip();
        break;
    case 8: img.rotate(270); break;
    default: break;
    }
    img.page(Magick::Geometry(0, 0, 0, 0));
}
} // namespace

void turnUpright(Magick::Image& img, int orientation) {
    applyOrientation(img, orientation);
    img.orientation(Magick::TopLeftOrientation);
    // The pixels are upright now: an EXIF block saved again must say so.
    if (const std::span<const uint8_t> exif = profileOf(img, "EXIF"); !exif.empty()) {
        const auto fixed = exifWithUprightOrientation(exif);
        MagickLib::SetImageProfile(img.image(), "EXIF", fixed.data(), fixed.size());
        if (orientation != 1) updateExifForPixels(img); // the thumbnail lies on its side
    }
}

void EngineState::ensureDecoded(std::optional<Magick::Geometry> sizeHint) {
    if (!hasImage || decoded) return;
    NumericLocaleGuard locale;
    try {
        Magick::Image img;
        if (!magickHint.empty()) img.magick(magickHint);
        // Metafiles are drawn at the screen's 96 dpi, so one unit of ours is one pixel.
        if (magickHint == "WMF") img.density(Magick::Geometry(96, 96));
        if (sizeHint) img.size(*sizeHint);
        const Magick::Blob blob(pending.data(), pending.size());
        if (pageNbr > 0) {
            std::list<Magick::Image> pages;
            try {
                Magick::readImages(&pages, blob);
            } catch (const Magick::WarningCorruptImage& e) {
                if (!isHarmlessDecoderWarning(e.what())) throw;
            } catch (const Magick::Warning&) {
            }
            if (size_t(pageNbr) >= pages.size())
                throw ImagingError(ErrorCategory::InvalidArgument, fileName,
                                   "the file has no page " + std::to_string(pageNbr) + " (it has " +
                                       std::to_string(pages.size()) + ")");
            img = *std::next(pages.begin(), pageNbr);
        } else {
            try {
                img.read(blob);
            } catch (const Magick::WarningCorruptImage& e) {
                // A warning about missing data is an error; others (extra bytes before a JPEG marker)
                // leave a complete image, as other readers show it.
                if (!isHarmlessDecoderWarning(e.what())) throw;
            } catch (const Magick::Warning&) {
                // Other warnings (unknown tags, extra data) leave a complete image.
            }
        }
        throwIfInterrupted(fileName);
        if (img.columns() == 0 || img.rows() == 0)
            throw ImagingError(ErrorCategory::InvalidFormat, fileName, "the file holds no image");
        // Everything downstream (export, own operations, writers) works in RGB: a CMYK photo is
        // converted once here, and its CMYK colour profile no longer applies.
        if (img.colorSpace() == Magick::CMYKColorspace) {
            img.colorSpace(Magick::RGBColorspace);
            MagickLib::DeleteImageProfile(img.image(), "ICM");
        }
        const int code = detectFormat(pending, fileName).code;
        correctDecodedImage(img, pending, code, pageNbr);
        if (pendingOrientation != 1 || decoderTurnsPixels(code)) turnUpright(img, pendingOrientation);
        if (pendingCrop) {
            const CropBox& c = *pendingCrop;
            img.crop(Magick::Geometry(unsigned(c.w), unsigned(c.h), c.x, c.y));
            img.page(Magick::Geometry(0, 0, 0, 0));
            updateExifForPixels(img);
        }
        if (!deferredOps.empty()) {
            applyDeferred(img, deferredOps);
            updateExifForPixels(img);
        }
        image = img;
    } catch (...) {
        rethrowAsImagingError(fileName, ErrorCategory::InvalidFormat);
    }
    decoded = true;
    pendingCrop.reset();
    deferredOps.clear();
    pending.clear();
    pending.shrink_to_fit();
    refreshFacts();
}

void EngineState::refreshFacts() {
    if (!decoded) return;
    width = int32_t(image.columns());
    height = int32_t(image.rows());
}

void EngineState::changed() {
    ++imageId;
    refreshFacts();
    if (init[0] && listener) listener();
}

void EngineState::modify(const char* operation, const std::function<void(Magick::Image&)>& fn,
                         bool areaAware) {
    requireImage(operation);
    ensureDecoded();
    // A result the size of the image, next to the image kept for undo, must fit the memory budget.
    requireWithinLimit(operation, width, height);
    NumericLocaleGuard locale;
    // The previous image shares its pixels until the operation writes them; holding it costs a copy
    // of the image for operations that work in place, so it is held only for Undo.
    std::optional<Magick::Image> before;
    if (keepUndo) before = image;
    try {
        const int32_t iw = int32_t(image.columns()), ih = int32_t(image.rows());
        const int32_t x0 = std::clamp(areaX, 0, iw), y0 = std::clamp(areaY, 0, ih);
        const int32_t x1 = std::clamp(areaX + std::max(areaW, 0), 0, iw);
        const int32_t y1 = std::clamp(areaY + std::max(areaH, 0), 0, ih);
        const bool partial = areaAware && areaOn && !(x0 == 0 && y0 == 0 && x1 == iw && y1 == ih);
        if (partial) {
            if (x1 <= x0 || y1 <= y0) return; // the area lies outside the image: nothing to change
            Magick::Image sub = image;
            sub.crop(Magick::Geometry(unsigned(x1 - x0), unsigned(y1 - y0), x0, y0));
            sub.page(Magick::Geometry(0, 0, 0, 0));
            fn(sub);
            throwIfInterrupted(fileName);
            // Operations that change the size of the area are cut or padded back to it.
            if (sub.columns() != unsigned(x1 - x0) || sub.rows() != unsigned(y1 - y0)) {
                Magick::Geometry g(unsigned(x1 - x0), unsigned(y1 - y0));
                g.aspect(true);
                sub.resize(g);
            }
            image.composite(sub, x0, y0, Magick::CopyCompositeOp);
        } else {
            fn(image);
            throwIfInterrupted(fileName);
            image.page(Magick::Geometry(0, 0, 0, 0));
            // Operations that grow the canvas (rotation, bevels, waves) stay within the limit too.
            requireWithinLimit(operation, int64_t(image.columns()), int64_t(image.rows()));
        }
    } catch (...) {
        if (before) image = *before;
        try {
            rethrowAsImagingError(fileName, ErrorCategory::InvalidArgument);
        } catch (const ImagingError& e) {
            lastError = e.vbNumber();
            throw;
        }
    }
    undo = std::move(before);
    undoBpp = bpp;
    updateExifForPixels(image);
    bpp = bitsPerPixelOfImage(image, bpp);
    // A separation made earlier would hold a third copy of the pixels: drop it once the image moves on.
    separationSource.reset();
    lastError = 0;
    changed();
}

void EngineState::replaceImage(Magick::Image next) {
    if (hasImage && decoded && keepUndo)
        undo = image;
    else
        undo.reset();
    undoBpp = bpp;
    image = std::move(next);
    image.page(Magick::Geometry(0, 0, 0, 0));
    updateExifForPixels(image);
    bpp = bitsPerPixelOfImage(image, bpp);
    hasImage = true;
    decoded = true;
    pendingCrop.reset();
    deferredOps.clear();
    pending.clear();
    lastError = 0;
    changed();
}

void copyMetadata(const Magick::Image& from, Magick::Image& to) {
    for (const char* name : {"ICM", "EXIF", "XMP", "IPTC", "8BIM"}) {
        if (const std::span<const uint8_t> data = profileOf(from, name); !data.empty()) {
            to.modifyImage();
            MagickLib::SetImageProfile(to.image(), name, data.data(), data.size());
        }
    }
    to.density(from.density());
    to.resolutionUnits(from.resolutionUnits());
}

} // namespace qv::imaging
