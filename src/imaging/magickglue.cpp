// GraphicsMagick glue shared by the engine's files: process set-up and resource limits, the numeric
// locale guard, error translation, bits per pixel, colours and the metadata carried between images.
#include "imaging/magickglue.h"

#include "imaging/exiforientation.h"
#include "imaging/ghostscriptfonts.h"
#include "imaging/interrupt.h"
#include "imaging/magickengine.h"
#include "imaging/magicktemp.h"
#include "imaging/pixelbridge.h"

#include <algorithm>
#include <climits>
#include <clocale>
#include <locale.h>
#include <mutex>
#include <new>
#include <string_view>
#include <thread>

namespace qv::imaging {

namespace {

// Four workers were as fast as sixteen on the batch resize of camera photos (0.68 s against 0.69 s
// for eight photos) at 40 % of the processor time: more threads spin in OpenMP's waits.
constexpr int kDefaultWorkerThreads = 4;
int g_workerThreads = 0;

void applyWorkerThreads(int n) {
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    g_workerThreads = n > 0 ? n : std::min(kDefaultWorkerThreads, cores);
    MagickLib::SetMagickResourceLimit(MagickLib::ThreadsResource, g_workerThreads);
}

} // namespace

void initializeMagickOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string temporary = installMagickTemporaryFolder();
        installGhostscriptFontMap(temporary);
        Magick::InitializeMagick(nullptr);
        // Warnings that matter reach us as exceptions; the rest GM would print to the terminal
        // (the program keeps no log), so they are dropped.
        MagickLib::SetWarningHandler([](const MagickLib::ExceptionType, const char*, const char*) {});
        // A thread count of our own, not the environment's guess (OMP_NUM_THREADS or every core).
        applyWorkerThreads(0);
        // GM reports progress from its long loops; answering "fail" there stops the operation, which is
        // how an interrupt reaches an operation in progress. The handler runs on GM's worker threads
        // and may not touch the exception record; the engine checks the flag after each GM call.
        MagickLib::SetMonitorHandler([](const char*, const MagickLib::magick_int64_t,
                                        const MagickLib::magick_uint64_t,
                                        MagickLib::ExceptionInfo*) -> MagickPassFail {
            return interruptRequested() ? MagickFail : MagickPass;
        });
    });
}

void applyResourceLimits(int64_t pixelLimit, int64_t memoryBudget) {
    using namespace MagickLib;
    // GM's own pixel limit sits above ours, so that our check, with its clearer message, comes first.
    SetMagickResourceLimit(PixelsResource, pixelLimit > INT64_MAX / 4 ? INT64_MAX : pixelLimit * 4);
    SetMagickResourceLimit(WidthResource, 1'000'000);
    SetMagickResourceLimit(HeightResource, 1'000'000);
    SetMagickResourceLimit(MemoryResource, memoryBudget);
    SetMagickResourceLimit(MapResource, memoryBudget);
    SetMagickResourceLimit(DiskResource, memoryBudget);
}

void setWorkerThreads(int n) {
    initializeMagickOnce();
    applyWorkerThreads(n);
}

int workerThreads() {
    initializeMagickOnce();
    return g_workerThreads;
}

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
