// MagickEngine: construction, the settings structs and limits, the picture export and import,
// clipboard, undo, read-ahead and colour separation.
#include "imaging/magickengine.h"

#include "imaging/enginestate.h"
#include "imaging/fileio.h"

#include <bitset>
#include <memory>

namespace qv::imaging {

// GraphicsMagick must be initialised before the state's first Magick::Image is made.
MagickEngine::MagickEngine() : m((initializeMagickOnce(), std::make_unique<EngineState>())) {
    // Set before any save can run. setFileWriter puts this same function back when it is handed an
    // empty one.
    m->writer = writeFileReplacing;
    // GraphicsMagick keeps its limits for the whole process, not for each engine, so the engine
    // that applied its values last decides them. load and loadFromBytes apply this engine's own
    // values again before they read.
    applyResourceLimits(m->pixelLimit, m->memoryBudget);
}

// Defaulted here, where EngineState is a complete type; the header only declares it, and
// unique_ptr cannot delete an incomplete type.
MagickEngine::~MagickEngine() = default;

// ---- Load and save options, limits ----

LoadOptions MagickEngine::loadOptions() const {
    return {m->pageNbr, m->picPassword};
}

void MagickEngine::setLoadOptions(const LoadOptions& options) {
    // A negative page becomes 0. Nothing is read again here: loadFromBytes picks the page up at
    // the next load.
    m->pageNbr = std::max(options.page, 0);
    m->picPassword = options.password;
}

SaveOptions MagickEngine::saveOptions() const {
    return m->save;
}

void MagickEngine::setSaveOptions(const SaveOptions& options) {
    // A load may leave a type of its own (one the table does not list) that is kept until changed.
    if (options.fileType != m->save.fileType && !findFormat(options.fileType))
        m->refuse("unknown save file type " + std::to_string(options.fileType));
    // The refusals come before the assignment below, so a refused call leaves the options in force
    // untouched. The predictor and the compression code are refused when out of range, while the
    // factors further down are quietly clamped.
    if (options.ljpPrediction < 1 || options.ljpPrediction > 7)
        m->refuse("lossless JPEG predictor must be 1 to 7");
    if (options.tifCompression < 0 || options.tifCompression > 9)
        m->refuse("TIFF compression code must be 0 to 9");
    SaveOptions& o = m->save;
    // o refers to m->save, so the lines below correct the stored copy and not the caller's struct.
    // A jpgLumFactor of 150 is kept as 100, a jpgSubSampling of -1 as 0 and a gifType of 7 as 1.
    o = options;
    o.jpgLumFactor = std::clamp(o.jpgLumFactor, 1, 100);
    o.jpgChromFactor = std::clamp(o.jpgChromFactor, 1, 100);
    o.jpgSubSampling = std::clamp(o.jpgSubSampling, 0, 2);
    o.gifType = o.gifType == 0 ? 0 : 1;
    // The loop runs over pointers so that it can write the three fields in place; any value other
    // than 0, a negative one included, becomes 1.
    for (int32_t* plainOrRaw : {&o.pbmType, &o.pgmType, &o.ppmType})
        *plainOrRaw = *plainOrRaw ? 1 : 0;
}

void MagickEngine::setFileWriter(FileWriter writer) {
    m->writer = writer ? std::move(writer) : writeFileReplacing;
}
int64_t MagickEngine::pixelLimit() const {
    return m->pixelLimit;
}
void MagickEngine::setPixelLimit(int64_t pixels) {
    // Zero does not mean "no limit": it becomes 1, and loads of anything larger than one pixel are
    // then refused. The picture already held is not checked again.
    m->pixelLimit = pixels > 0 ? pixels : 1;
    applyResourceLimits(m->pixelLimit, m->memoryBudget);
}
int64_t MagickEngine::memoryBudget() const {
    return m->memoryBudget;
}
void MagickEngine::setMemoryBudget(int64_t bytes) {
    m->memoryBudget = std::max<int64_t>(bytes, kMinimumMemoryBudget);
    applyResourceLimits(m->pixelLimit, m->memoryBudget);
    // The read-ahead object exists only once setReadAheadFiles has been given a file. Until then
    // the budget waits in m->memoryBudget and is handed over there.
    if (m->readAhead) m->readAhead->setMemoryBudget(m->memoryBudget);
}

int MagickEngine::lastError() const {
    return m->lastError;
}
void MagickEngine::setLastError(int number) {
    m->lastError = number;
}
int32_t MagickEngine::uniqueColors() {
    if (!m->hasImage) return 0;
    // After a load with deferred decoding m->image is still an empty image, so the pixels must be
    // decoded before its size is read.
    m->ensureDecoded();
    NumericLocaleGuard locale;
    // Own count over 8-bit RGB: GraphicsMagick's colour count takes seconds on a photo.
    const size_t w = m->image.columns(), h = m->image.rows();
    // One bit for each of the 16,777,216 possible RGB values makes 2 MB, too much to put on the
    // stack. make_unique starts it with all bits clear.
    auto seen = std::make_unique<std::bitset<1 << 24>>();
    std::vector<uint8_t> row(w * 3);
    int32_t count = 0;
    for (size_t y = 0; y < h; ++y) {
        // One row at a time in a reused buffer keeps the extra memory small. The samples arrive as
        // 8-bit RGB, so deeper colours that reduce to the same three bytes count once, and alpha
        // plays no part.
        m->image.write(0, long(y), unsigned(w), 1, "RGB", Magick::CharPixel, row.data());
        for (size_t x = 0; x < w; ++x) {
            // The three bytes form a 24-bit index: red 255, green 128, blue 0 gives 0xFF8000,
            // which is bit 16,744,448.
            const size_t key = size_t(row[3 * x]) << 16 | size_t(row[3 * x + 1]) << 8 | row[3 * x + 2];
            if (!seen->test(key)) {
                seen->set(key);
                ++count;
            }
        }
    }
    return count;
}

// ---- Settings kept for operations and drawing ----

ProcessingArea MagickEngine::processingArea() const {
    return m->area;
}

void MagickEngine::setProcessingArea(const ProcessingArea& area) {
    // The size is checked only when the area is on; a switched-off area is stored with whatever
    // numbers it carries.
    if (area.on && (area.width < 0 || area.height < 0))
        m->refuse("the processing area needs a positive size");
    m->area = area;
}

AdjustValues MagickEngine::adjustValues() const {
    return m->adjust;
}

PrinterValues MagickEngine::printerValues() const {
    return m->printer;
}

void MagickEngine::setPrinterValues(const PrinterValues& values) {
    m->printer = values;
}

int32_t MagickEngine::backColor() const {
    return m->backColor;
}
void MagickEngine::setBackColor(int32_t c) {
    // Keeps the 0x00BBGGRR part and drops the top byte, so -1 is stored as 0xFFFFFF, white.
    m->backColor = c & 0xFFFFFF;
}
int64_t MagickEngine::windowHandle() const {
    return m->windowHandle;
}
void MagickEngine::setWindowHandle(int64_t h) {
    m->windowHandle = h;
}
bool MagickEngine::initSetting(InitSetting which) const {
    // The enumerator's number is the index, so each InitSetting needs its slot in m->init. Loading
    // reads AutoOrient and DeferredDecode from there, and a change to them counts from the next
    // load.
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
    // Multiplied as size_t because the byte count can pass the range of int: 30000 x 30000 pixels
    // need 3,600,000,000 bytes.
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
    // Magick gets only a pointer and the dimensions below, so a buffer that is too short has to be
    // caught here. A 2 x 2 picture needs at least 16 bytes.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() < size_t(picture.width) * size_t(picture.height) * 4)
        m->refuse("the picture is empty or malformed");
    NumericLocaleGuard locale;
    try {
        Magick::Image img(unsigned(picture.width), unsigned(picture.height), "RGBA", Magick::CharPixel,
                          picture.pixels.data());
        // The scan looks at every fourth byte and ends at the first alpha other than 255, which
        // makes the picture 32-bit instead of 24-bit.
        bool opaque = true;
        for (size_t i = 3; i < picture.pixels.size() && opaque; i += 4)
            opaque = picture.pixels[i] == 255;
        if (opaque) img.matte(false);
        m->replaceImage(img);
        // A picture pasted over a loaded file keeps that file's name and format; only one without
        // a name becomes FormatUnknown.
        if (m->fileName.empty()) m->format = FormatUnknown;
        m->bpp = opaque ? 24 : 32; // a picture from the clipboard or a window is 8-bit RGB(A)
    } catch (...) {
        // Must be called inside the handler, because it rethrows the exception being handled in
        // order to sort it.
        rethrowAsImagingError("", ErrorCategory::InvalidArgument);
    }
}

void MagickEngine::setChangeListener(std::function<void()> listener) {
    m->listener = std::move(listener);
}
void MagickEngine::setClipboard(ClipboardPort* clipboard) {
    // Only the pointer is kept, so the caller must keep the clipboard alive until another one is
    // set. With null, copy and paste refuse.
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
    // An empty result stands for both cases, no capture function set and a capture that found
    // nothing, so the message names both.
    if (!picture)
        m->refuse("window capture is not available (no display, or no window " + std::to_string(handle) +
                  ")");
    importRgba8(*picture);
}

void MagickEngine::setUndoKept(bool on) {
    m->keepUndo = on;
    // Switching undo off also drops the picture already kept; undo() then does nothing.
    if (!on) m->undo.reset();
}

void MagickEngine::setReadAheadFiles(std::vector<std::string> nativePaths) {
    if (!m->readAhead) {
        // An empty list is ignored only while there is no read-ahead yet. Later it still goes to
        // setFiles, so that it can take the place of the earlier list.
        if (nativePaths.empty()) return;
        m->readAhead = std::make_shared<ReadAhead>();
    }
    // Given before the files, so that a new ReadAhead has its budget by the time it has something
    // to read.
    m->readAhead->setMemoryBudget(m->memoryBudget);
    m->readAhead->setFiles(std::move(nativePaths));
}

void MagickEngine::setDirectJpeg(bool on) {
    m->directJpeg = on;
}

void MagickEngine::undo() {
    if (!m->undo) return; // nothing to undo: one level only, and none after a load
    // The swap puts the current picture into the undo slot and the reset then discards it, so
    // there is no redo. The bit depth is kept beside the picture and has to be put back
    // separately.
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
    // Packs model and plane into one number from 1 up: model 2, plane 1 gives 1 + 8 + 1 = 10.
    // setImageHandle reverses it: (10 - 1) / 4 = 2 and (10 - 1) % 4 = 1.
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
        // Works on a copy, so the source stays in colour and another plane can be selected after
        // this one.
        Magick::Image p = *m->separationSource;
        static const Magick::ChannelType rgb[] = {Magick::RedChannel, Magick::GreenChannel,
                                                  Magick::BlueChannel};
        static const Magick::ChannelType cmyk[] = {Magick::CyanChannel, Magick::MagentaChannel,
                                                   Magick::YellowChannel, Magick::BlackChannel};
        switch (model) {
        case 0: p.channel(rgb[plane]); break;
        case 1:
            // After the conversion hue, saturation and lightness sit in the red, green and blue
            // channels, so the same table picks them.
            p.colorSpace(Magick::HSLColorspace);
            p.channel(rgb[plane]);
            break;
        case 2:
            p.channel(rgb[plane]);
            // Cyan, magenta and yellow are the complements of red, green and blue: a red of 200 on
            // the 8-bit scale becomes a cyan of 55.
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
        // Stated outright, because bitsPerPixelOfImage would answer 24 for a plane of a 24-bit
        // photo: it counts a picture as grey only if the one before it was grey or had a palette.
        m->bpp = 8;
    } catch (...) {
        rethrowAsImagingError(m->fileName, ErrorCategory::InvalidArgument);
    }
}

} // namespace qv::imaging
