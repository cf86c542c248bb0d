// MagickEngine: construction, loading with the facts read at once, properties, undo, clipboard, area,
// colour separation and the picture export.
#include "imaging/magickengine.h"

#include "imaging/animatedwebp.h"
#include "imaging/codecs/losslessjpeg.h"
#include "imaging/codecs/metafilereader.h"
#include "imaging/enginestate.h"
#include "imaging/exiforientation.h"
#include "imaging/fileio.h"
#include "imaging/formatdetect.h"
#include "imaging/ghostscriptfonts.h"
#include "imaging/headerscan.h"
#include "imaging/icoreader.h"
#include "imaging/interrupt.h"
#include "imaging/magicktemp.h"
#include "imaging/jpegreader.h"
#include "imaging/pixelbridge.h"
#include "imaging/readerfixes.h"
#include "imaging/tgareader.h"

#include <bitset>
#include <cctype>
#include <climits>
#include <memory>
#include <mutex>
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

// Resource limits that stop a hostile file from exhausting memory or time before our own check runs.
// The memory budget bounds GM's heap, its memory-mapped pixel caches and its disk caches alike.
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

void setWorkerThreads(int n) {
    initializeMagickOnce();
    applyWorkerThreads(n);
}

int workerThreads() {
    initializeMagickOnce();
    return g_workerThreads;
}

// GraphicsMagick must be initialised before the state's first Magick::Image is made.
MagickEngine::MagickEngine() : m((initializeMagickOnce(), std::make_unique<EngineState>())) {
    m->writer = writeFileReplacing;
    applyResourceLimits(m->pixelLimit, m->memoryBudget);
}

MagickEngine::~MagickEngine() = default;

// ---- Loading ----

std::string MagickEngine::fileName() const {
    return m->fileName;
}

void MagickEngine::setFileName(const std::string& nativePath) {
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
    m->saveFileType = code;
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
        m->saveFileType = code;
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

std::string MagickEngine::saveFileName() const {
    return m->saveFileName;
}
void MagickEngine::setSaveFileName(const std::string& p) {
    m->saveFileName = p;
}
int MagickEngine::saveFileType() const {
    return m->saveFileType;
}
void MagickEngine::setSaveFileType(int code) {
    if (!findFormat(code)) m->refuse("unknown save file type " + std::to_string(code));
    m->saveFileType = code;
}
void MagickEngine::setFileWriter(FileWriter writer) {
    m->writer = writer ? std::move(writer) : writeFileReplacing;
}
int MagickEngine::pageNbr() const {
    return m->pageNbr;
}
void MagickEngine::setPageNbr(int page) {
    m->pageNbr = page < 0 ? 0 : page;
}
std::string MagickEngine::picPassword() const {
    return m->picPassword;
}
void MagickEngine::setPicPassword(const std::string& p) {
    m->picPassword = p;
}
int64_t MagickEngine::pixelLimit() const {
    return m->pixelLimit;
}
void MagickEngine::setPixelLimit(int64_t pixels) {
    m->pixelLimit = pixels > 0 ? pixels : 1;
    applyResourceLimits(m->pixelLimit, m->memoryBudget);
}
int64_t MagickEngine::memoryBudget() const {
    return m->memoryBudget;
}
void MagickEngine::setMemoryBudget(int64_t bytes) {
    m->memoryBudget = std::max<int64_t>(bytes, kMinimumMemoryBudget);
    applyResourceLimits(m->pixelLimit, m->memoryBudget);
    if (m->readAhead) m->readAhead->setMemoryBudget(m->memoryBudget);
}

// ---- Save options ----
bool MagickEngine::saveJpgProgressive() const {
    return m->save.jpgProgressive;
}
void MagickEngine::setSaveJpgProgressive(bool on) {
    m->save.jpgProgressive = on;
}
bool MagickEngine::saveJpgGrayscale() const {
    return m->save.jpgGrayscale;
}
void MagickEngine::setSaveJpgGrayscale(bool on) {
    m->save.jpgGrayscale = on;
}
int MagickEngine::saveJpgLumFactor() const {
    return m->save.jpgLumFactor;
}
void MagickEngine::setSaveJpgLumFactor(int f) {
    m->save.jpgLumFactor = std::clamp(f, 1, 100);
}
int MagickEngine::saveJpgChromFactor() const {
    return m->save.jpgChromFactor;
}
void MagickEngine::setSaveJpgChromFactor(int f) {
    m->save.jpgChromFactor = std::clamp(f, 1, 100);
}
int32_t MagickEngine::saveJpgSubSampling() const {
    return m->save.jpgSubSampling;
}
void MagickEngine::setSaveJpgSubSampling(int32_t c) {
    m->save.jpgSubSampling = std::clamp(c, 0, 2);
}
int32_t MagickEngine::saveLjpCompMethod() const {
    return m->save.ljpCompMethod;
}
void MagickEngine::setSaveLjpCompMethod(int32_t v) {
    m->save.ljpCompMethod = v;
}
int32_t MagickEngine::saveLjpCompType() const {
    return m->save.ljpCompType;
}
void MagickEngine::setSaveLjpCompType(int32_t v) {
    m->save.ljpCompType = v;
}
int MagickEngine::saveLjpPrediction() const {
    return m->save.ljpPrediction;
}
void MagickEngine::setSaveLjpPrediction(int p) {
    if (p < 1 || p > 7) m->refuse("lossless JPEG predictor must be 1 to 7");
    m->save.ljpPrediction = p;
}
bool MagickEngine::savePngInterlaced() const {
    return m->save.pngInterlaced;
}
void MagickEngine::setSavePngInterlaced(bool on) {
    m->save.pngInterlaced = on;
}
bool MagickEngine::saveGifInterlaced() const {
    return m->save.gifInterlaced;
}
void MagickEngine::setSaveGifInterlaced(bool on) {
    m->save.gifInterlaced = on;
}
int32_t MagickEngine::saveGifType() const {
    return m->save.gifType;
}
void MagickEngine::setSaveGifType(int32_t t) {
    m->save.gifType = t == 0 ? 0 : 1;
}
int32_t MagickEngine::saveGifTColor() const {
    return m->save.gifTColor;
}
void MagickEngine::setSaveGifTColor(int32_t c) {
    m->save.gifTColor = c;
}
bool MagickEngine::saveGifTransparent() const {
    return m->save.gifTransparent;
}
void MagickEngine::setSaveGifTransparent(bool on) {
    m->save.gifTransparent = on;
}
int32_t MagickEngine::saveTifCompression() const {
    return m->save.tifCompression;
}
void MagickEngine::setSaveTifCompression(int32_t c) {
    if (c < 0 || c > 9) m->refuse("TIFF compression code must be 0 to 9");
    m->save.tifCompression = c;
}
bool MagickEngine::saveMultiPage() const {
    return m->save.multiPage;
}
void MagickEngine::setSaveMultiPage(bool on) {
    m->save.multiPage = on;
}
int32_t MagickEngine::savePbmType() const {
    return m->save.pbmType;
}
void MagickEngine::setSavePbmType(int32_t t) {
    m->save.pbmType = t ? 1 : 0;
}
int32_t MagickEngine::savePgmType() const {
    return m->save.pgmType;
}
void MagickEngine::setSavePgmType(int32_t t) {
    m->save.pgmType = t ? 1 : 0;
}
int32_t MagickEngine::savePpmType() const {
    return m->save.ppmType;
}
void MagickEngine::setSavePpmType(int32_t t) {
    m->save.ppmType = t ? 1 : 0;
}

// ---- Information ----
int32_t MagickEngine::width() const {
    return m->width;
}
int32_t MagickEngine::height() const {
    return m->height;
}
int32_t MagickEngine::imagWidth() const {
    return m->width;
}
int32_t MagickEngine::imagHeight() const {
    return m->height;
}
int MagickEngine::bitsPerPixel() const {
    return m->bpp;
}
int64_t MagickEngine::fileSize() const {
    return m->fileSize;
}
int MagickEngine::fileFormat() const {
    return m->format;
}
int MagickEngine::lastError() const {
    return m->lastError;
}
void MagickEngine::setLastError(int number) {
    m->lastError = number;
}
std::vector<FormatInfo> MagickEngine::formatTable() const {
    return qv::imaging::formatTable();
}

int32_t MagickEngine::uniqueColors() {
    if (!m->hasImage) return 0;
    m->ensureDecoded();
    NumericLocaleGuard locale;
    // Own count over 8-bit RGB: GraphicsMagick's colour count takes seconds on a photo.
    const size_t w = m->image.columns(), h = m->image.rows();
    auto seen = std::make_unique<std::bitset<1 << 24>>();
    std::vector<uint8_t> row(w * 3);
    int32_t count = 0;
    for (size_t y = 0; y < h; ++y) {
        m->image.write(0, long(y), unsigned(w), 1, "RGB", Magick::CharPixel, row.data());
        for (size_t x = 0; x < w; ++x) {
            const size_t key = size_t(row[3 * x]) << 16 | size_t(row[3 * x + 1]) << 8 | row[3 * x + 2];
            if (!seen->test(key)) {
                seen->set(key);
                ++count;
            }
        }
    }
    return count;
}

// ---- Area and adjustment values ----
bool MagickEngine::ipArea() const {
    return m->areaOn;
}
int32_t MagickEngine::ipAreaX() const {
    return m->areaX;
}
int32_t MagickEngine::ipAreaY() const {
    return m->areaY;
}
int32_t MagickEngine::ipAreaWidth() const {
    return m->areaW;
}
int32_t MagickEngine::ipAreaHeight() const {
    return m->areaH;
}
int MagickEngine::ipAdjustRed() const {
    return m->adjRed;
}
int MagickEngine::ipAdjustGreen() const {
    return m->adjGreen;
}
int MagickEngine::ipAdjustBlue() const {
    return m->adjBlue;
}
int MagickEngine::ipAdjustHue() const {
    return m->adjHue;
}
int MagickEngine::ipAdjustSat() const {
    return m->adjSat;
}
int MagickEngine::ipAdjustLum() const {
    return m->adjLum;
}
int MagickEngine::ipAdjustType() const {
    return m->adjType;
}

void MagickEngine::area(bool on, std::optional<int32_t> x, std::optional<int32_t> y, std::optional<int32_t> w,
                        std::optional<int32_t> h) {
    if (x) m->areaX = *x;
    if (y) m->areaY = *y;
    if (w) m->areaW = *w;
    if (h) m->areaH = *h;
    if (on && (m->areaW < 0 || m->areaH < 0)) m->refuse("the processing area needs a positive size");
    m->areaOn = on;
}

// ---- Printer values, background, view ----
int32_t MagickEngine::printerLeft() const {
    return m->printer[0];
}
void MagickEngine::setPrinterLeft(int32_t v) {
    m->printer[0] = v;
}
int32_t MagickEngine::printerTop() const {
    return m->printer[1];
}
void MagickEngine::setPrinterTop(int32_t v) {
    m->printer[1] = v;
}
int32_t MagickEngine::printerWidth() const {
    return m->printer[2];
}
void MagickEngine::setPrinterWidth(int32_t v) {
    m->printer[2] = v;
}
int32_t MagickEngine::printerHeight() const {
    return m->printer[3];
}
void MagickEngine::setPrinterHeight(int32_t v) {
    m->printer[3] = v;
}
int32_t MagickEngine::printerHdc() const {
    return m->printer[4];
}
void MagickEngine::setPrinterHdc(int32_t v) {
    m->printer[4] = v;
}
int32_t MagickEngine::backColor() const {
    return m->backColor;
}
void MagickEngine::setBackColor(int32_t c) {
    m->backColor = c & 0xFFFFFF;
}
int64_t MagickEngine::windowHandle() const {
    return m->windowHandle;
}
void MagickEngine::setWindowHandle(int64_t h) {
    m->windowHandle = h;
}
bool MagickEngine::initSetting(InitSetting which) const {
    return m->init[size_t(which)];
}
void MagickEngine::setInitSetting(InitSetting which, bool on) {
    m->init[size_t(which)] = on;
}

// ---- Picture, listener, clipboard, undo ----

Rgba8Image MagickEngine::exportRgba8() {
    Rgba8Image out;
    if (!m->hasImage) return out;
    m->ensureDecoded();
    NumericLocaleGuard locale;
    out.width = int(m->image.columns());
    out.height = int(m->image.rows());
    out.pixels.resize(size_t(out.width) * size_t(out.height) * 4);
    Magick::Image img = m->image; // shares the pixels; GM's export is not const
    img.write(0, 0, img.columns(), img.rows(), "RGBA", Magick::CharPixel, out.pixels.data());
    // Without an alpha channel GM exports the unused opacity slot: every pixel is opaque.
    if (!img.matte())
        for (size_t i = 3; i < out.pixels.size(); i += 4)
            out.pixels[i] = 255;
    return out;
}

void MagickEngine::importRgba8(const Rgba8Image& picture) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() < size_t(picture.width) * size_t(picture.height) * 4)
        m->refuse("the picture is empty or malformed");
    NumericLocaleGuard locale;
    try {
        Magick::Image img(unsigned(picture.width), unsigned(picture.height), "RGBA", Magick::CharPixel,
                          picture.pixels.data());
        bool opaque = true;
        for (size_t i = 3; i < picture.pixels.size() && opaque; i += 4)
            opaque = picture.pixels[i] == 255;
        if (opaque) img.matte(false);
        m->replaceImage(img);
        if (m->fileName.empty()) m->format = FormatUnknown;
        m->bpp = opaque ? 24 : 32; // a picture from the clipboard or a window is 8-bit RGB(A)
    } catch (...) {
        rethrowAsImagingError("", ErrorCategory::InvalidArgument);
    }
}

void MagickEngine::setChangeListener(std::function<void()> listener) {
    m->listener = std::move(listener);
}
void MagickEngine::setClipboard(ClipboardPort* clipboard) {
    m->clipboard = clipboard;
}
void MagickEngine::setWindowCapture(WindowCapture capture) {
    m->capture = std::move(capture);
}

void MagickEngine::copy() {
    m->requireImage("Copy");
    if (!m->clipboard) m->refuse("no clipboard is available");
    m->clipboard->setImage(exportRgba8());
}

void MagickEngine::paste() {
    if (!m->clipboard) m->refuse("no clipboard is available");
    auto picture = m->clipboard->image();
    if (!picture) m->refuse("the clipboard holds no image");
    importRgba8(*picture);
}

void MagickEngine::captureWindow(int32_t handle) {
    std::optional<Rgba8Image> picture;
    if (m->capture) picture = m->capture(handle);
    if (!picture)
        m->refuse("window capture is not available (no display, or no window " + std::to_string(handle) +
                  ")");
    importRgba8(*picture);
}

void MagickEngine::setUndoKept(bool on) {
    m->keepUndo = on;
    if (!on) m->undo.reset();
}

void MagickEngine::setReadAheadFiles(std::vector<std::string> nativePaths) {
    if (!m->readAhead) {
        if (nativePaths.empty()) return;
        m->readAhead = std::make_shared<ReadAhead>();
    }
    m->readAhead->setMemoryBudget(m->memoryBudget);
    m->readAhead->setFiles(std::move(nativePaths));
}

void MagickEngine::setDirectJpeg(bool on) {
    m->directJpeg = on;
}

void MagickEngine::undo() {
    if (!m->undo) return; // nothing to undo: one level only, and none after a load
    std::swap(m->image, *m->undo);
    m->undo.reset();
    m->bpp = m->undoBpp;
    m->changed();
}

// ---- Colour separation ----

void MagickEngine::separate(int model) {
    if (model < 0 || model > 3) m->refuse("colour model must be 0 (RGB) to 3 (CMYK)");
    m->requireImage("ColorSeparation");
    m->ensureDecoded();
    m->separationSource = m->image; // shares pixels; the plane is made when it is selected
    m->separationModel = model;
}

int32_t MagickEngine::separatedPlane(int index) {
    if (!m->separationSource || index < 0 || index > (m->separationModel == 3 ? 3 : 2))
        m->refuse("no such separated plane " + std::to_string(index));
    return 1 + m->separationModel * 4 + index;
}

int32_t MagickEngine::imageHandle() const {
    return m->hasImage ? 1000 + m->imageId : 0;
}

void MagickEngine::setImageHandle(int32_t handle) {
    const int model = (handle - 1) / 4, plane = (handle - 1) % 4;
    if (handle < 1 || handle > 16 || !m->separationSource || model != m->separationModel)
        m->refuse("invalid image handle " + std::to_string(handle));
    NumericLocaleGuard locale;
    try {
        Magick::Image p = *m->separationSource;
        static const Magick::ChannelType rgb[] = {Magick::RedChannel, Magick::GreenChannel,
                                                  Magick::BlueChannel};
        static const Magick::ChannelType cmyk[] = {Magick::CyanChannel, Magick::MagentaChannel,
                                                   Magick::YellowChannel, Magick::BlackChannel};
        switch (model) {
        case 0: p.channel(rgb[plane]); break;
        case 1:
            p.colorSpace(Magick::HSLColorspace);
            p.channel(rgb[plane]);
            break;
        case 2:
            p.channel(rgb[plane]);
            p.negate();
            break;
        default:
            p.colorSpace(Magick::CMYKColorspace);
            p.channel(cmyk[plane]);
            break;
        }
        p.colorSpace(Magick::RGBColorspace);
        p.type(Magick::GrayscaleType);
        m->replaceImage(p);
        m->bpp = 8;
    } catch (...) {
        rethrowAsImagingError(m->fileName, ErrorCategory::InvalidArgument);
    }
}

} // namespace qv::imaging
