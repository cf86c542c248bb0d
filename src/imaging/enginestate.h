// EngineState: the private state of MagickEngine and the helpers its source files share.
#pragma once

#include "imaging/deferredops.h"
#include "imaging/imagingengine.h"
#include "imaging/readahead.h"

#include <Magick++.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv::imaging {

// Switches the calling thread to the C numeric locale for the guard's lifetime: GraphicsMagick builds
// numeric strings with printf, and a decimal-comma locale corrupts them.
class NumericLocaleGuard {
public:
    NumericLocaleGuard();
    ~NumericLocaleGuard();
    NumericLocaleGuard(const NumericLocaleGuard&) = delete;
    NumericLocaleGuard& operator=(const NumericLocaleGuard&) = delete;

private:
    void* m_previous = nullptr;
};

struct SaveOptions {
    bool jpgProgressive = false;
    bool jpgGrayscale = false;
    int jpgLumFactor = 90;
    int jpgChromFactor = 90;
    int32_t jpgSubSampling = 2;
    int32_t ljpCompMethod = 0;
    int32_t ljpCompType = 0;
    int ljpPrediction = 1;
    bool pngInterlaced = false;
    bool gifInterlaced = false;
    int32_t gifType = 1;
    int32_t gifTColor = 0;
    bool gifTransparent = false;
    int32_t tifCompression = 2;
    bool multiPage = false;
    int32_t pbmType = 0;
    int32_t pgmType = 0;
    int32_t ppmType = 0;
    int32_t background = 0xFFFFFF; // BackColor at the time of the save: what types without alpha show
};

struct DrawSettings {
    int32_t mode = 13; // copy pen
    int32_t style = 0; // solid
    int width = 1;
    int32_t fillStyle = 1; // transparent
    int32_t fillColor = 0;
    int32_t penColor = 0; // last colour passed to a drawing call
    std::string fontName = "Arial";
    int32_t fontSize = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
};

struct EngineState {
    // Names and settings.
    std::string fileName;
    std::string saveFileName;
    int saveFileType = FormatJpeg;
    int pageNbr = 0;
    std::string picPassword;
    int64_t pixelLimit = 200'000'000;
    int64_t memoryBudget = int64_t(2) << 30;
    SaveOptions save;
    DrawSettings draw;
    std::array<bool, 3> init = {false, true, false};

    // Facts of the loaded file (valid before the pixels are decoded).
    int32_t width = 0;
    int32_t height = 0;
    int bpp = 0;
    int64_t fileSize = 0;
    int format = FormatUnknown;
    int lastError = 0;

    // Processing area and adjustment values.
    bool areaOn = false;
    int32_t areaX = 0, areaY = 0, areaW = 0, areaH = 0;
    int adjRed = 0, adjGreen = 0, adjBlue = 0, adjHue = 0, adjSat = 0, adjLum = 0, adjType = 0;

    int32_t printer[5] = {0, 0, 0, 0, 0}; // left, top, width, height, hDC
    int32_t backColor = 0xFFFFFF;
    int64_t windowHandle = 0;

    // The image. Until decoded, `pending` holds the file's bytes and `magickHint` the coder to use.
    bool hasImage = false;
    bool decoded = false;
    Magick::Image image;
    std::vector<uint8_t> pending;
    std::string magickHint;
    int pendingOrientation = 1;
    // A Crop of a JPEG not yet decoded, recorded instead of done (upright coordinates of the whole
    // photo; width and height above are already the box's): the next operation decides the decode
    // scale, a downscale decoding only as finely as its result needs (directdownscale.h).
    struct CropBox {
        int x = 0, y = 0, w = 0, h = 0;
        int photoWidth = 0, photoHeight = 0; // the whole photo, upright
    };
    std::optional<CropBox> pendingCrop;
    // Desaturation and text on a JPEG not yet decoded, recorded in order (deferredops.h): done on the
    // decode when anything else needs the pixels, or in 8 bits by a direct save (directsave.h).
    std::vector<DeferredOp> deferredOps;
    std::optional<Magick::Image> undo;
    int undoBpp = 0; // bits per pixel of the undo copy
    // Whether operations keep the previous image for Undo. Off when the caller knows Undo cannot be
    // asked for (a script that never names it): an operation that changes pixels in place then costs
    // no copy of the image, and a failing one may leave the image as the failure left it.
    bool keepUndo = true;
    // Whether a JPEG's facts come from its markers and a first downscale of a JPEG not yet decoded
    // takes the direct 8-bit path (jpegreader.h, directdownscale.h); off only to compare the paths.
    bool directJpeg = true;
    int32_t imageId = 0;
    // The worker reading a batch run's next photos (setReadAheadFiles); none until a run lists photos.
    std::shared_ptr<ReadAhead> readAhead;

    // Colour separation: the image separated and the model; planes are made when selected.
    std::optional<Magick::Image> separationSource;
    int separationModel = -1;

    std::function<void()> listener;
    ClipboardPort* clipboard = nullptr;
    WindowCapture capture;
    FileWriter writer;

    // Decodes pending bytes, then does a pending crop; sizeHint asks the JPEG decoder for at least that
    // size (reduced DCT scale; never with a pending crop).
    void ensureDecoded(std::optional<Magick::Geometry> sizeHint = std::nullopt);
    void requireImage(const char* operation);
    // Records error 5 as the last error and throws it: an argument or state the engine refuses.
    [[noreturn]] void refuse(const std::string& reason);
    // Throws Out of memory (7) naming the file and the operation when a result of w by h pixels would
    // pass the pixel limit, or when it and the current image (kept for undo) would pass the memory
    // budget, before the operation allocates it.
    void requireWithinLimit(const char* operation, int64_t w, int64_t h);
    // Throws for a file (named) whose image of w by h pixels is over the pixel limit (321) or whose
    // decoded pixels would pass the memory budget (7); records the error as the last one.
    void requireLoadFits(const std::string& file, int64_t w, int64_t h);
    // Throws Out of memory (7) naming the file and the operation when `bytes` (what `what` needs)
    // pass the memory budget.
    void requireMemory(const char* operation, int64_t bytes, const std::string& what);
    // Runs fn on the current image (or on the processing area when areaAware and the area is on),
    // keeping the previous image for undo; a failure leaves the image unchanged and throws ImagingError.
    void modify(const char* operation, const std::function<void(Magick::Image&)>& fn, bool areaAware = true);
    // Replaces the whole image (geometry changes, paste), keeping the old one for undo.
    void replaceImage(Magick::Image next);
    void changed();
    void refreshFacts();
};

// Bits per pixel of an image after an operation, given the value before it: 1/4/8 for a palette of up
// to 2/16/256 entries; 8 or 16 for grey (twice that with alpha); else 24 or 48 (32 or 64 with alpha) by
// the sample depth. An image counts as grey only when it was grey or a palette image before and all
// its pixels still are: an operation does not make a colour image "grey" (ColorDepth and colour
// separation are the conversions to grey), and one that adds colour makes it colour.
int bitsPerPixelOfImage(const Magick::Image& image, int previousBpp);

// Translates the exception being handled into ImagingError. fallback is the category of errors that
// are not resource, file or format errors (InvalidFormat while loading, InvalidArgument for operations).
[[noreturn]] void rethrowAsImagingError(const std::string& file, ErrorCategory fallback);
// Throws Interrupted when an interrupt was requested: GM calls the progress monitor stopped return an
// empty or partial result without an error of their own.
void throwIfInterrupted(const std::string& file);
// A GraphicsMagick message without its "Magick:" prefix and "reported by" tail.
std::string cleanMagickMessage(const std::string& text);

// Turns decoded pixels upright by the EXIF orientation (1..8), marking the image and its EXIF block
// upright.
void turnUpright(Magick::Image& img, int orientation);

// Copies the colour profile, EXIF, XMP and IPTC blocks and the resolution to an image made afresh
// from pixels (our own operations), so that a later save keeps them.
void copyMetadata(const Magick::Image& from, Magick::Image& to);

// After the pixels changed: the image's EXIF block gets the new pixel dimensions and loses its
// thumbnail of the old picture (see exifForEditedImage).
void updateExifForPixels(Magick::Image& image);

// 0x00BBGGRR to a Magick colour, and the 8-bit components.
Magick::Color colorFromLong(int32_t bgr);
inline int redOf(int32_t c) {
    return c & 0xFF;
}
inline int greenOf(int32_t c) {
    return (c >> 8) & 0xFF;
}
inline int blueOf(int32_t c) {
    return (c >> 16) & 0xFF;
}

// Encodes the image in the given format with the options; existing holds the bytes of the file to add a
// page to (empty unless SaveMultiPage applies).
std::vector<uint8_t> encodeImage(const Magick::Image& image, int code, const SaveOptions& options,
                                 const std::vector<uint8_t>& existing, const std::string& fileName);

} // namespace qv::imaging
