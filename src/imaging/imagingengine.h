// ImagingEngine: the abstract imaging control. One instance holds one current image and every setting.
#pragma once

#include "imaging/formattable.h"
#include "imaging/imagingerror.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv::imaging {

// An 8-bit RGBA copy of the current image (row-major, top row first, 4 bytes per pixel, R G B A),
// used by views, the clipboard and window capture.
struct Rgba8Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// The clipboard, supplied by the caller (system clipboard in the window program, an in-process one in
// console mode). image() returns nothing when the clipboard holds no image.
class ClipboardPort {
public:
    virtual ~ClipboardPort() = default;
    virtual void setImage(const Rgba8Image& image) = 0;
    virtual std::optional<Rgba8Image> image() = 0;
};

// Writes the encoded bytes of a save to a native path; throws ImagingError (or std::system_error) on
// failure. The effects layer plugs in the atomic replace; the default writes a temp file and renames it.
using FileWriter = std::function<void(const std::string& nativePath, std::span<const uint8_t> bytes)>;

// Captures the window with the given handle; nothing when the platform cannot (console mode).
using WindowCapture = std::function<std::optional<Rgba8Image>(int64_t handle)>;

// The three Boolean settings that FX.Init switches on.
enum class InitSetting : int {
    ViewUpdates = 0,    // tell change listeners after every change, so views repaint (FX.Picture sets it)
    AutoOrient = 1,     // turn a loaded photo upright by its EXIF orientation (on by default)
    DeferredDecode = 2, // decode pixels only when first needed, JPEG at a reduced scale for downscales
};

// The smallest memory budget an engine accepts (64 MiB): below it GraphicsMagick cannot start.
inline constexpr int64_t kMinimumMemoryBudget = int64_t(64) << 20;

// Colours are Long values laid out 0x00BBGGRR throughout.

// What is known of the current image, right after a load and before its pixels are decoded.
struct ImageFacts {
    std::string fileName; // native path of the loaded file, "" when none
    int32_t width = 0;
    int32_t height = 0;
    int bitsPerPixel = 0;
    int64_t fileSize = 0;       // bytes of the loaded file
    int format = FormatUnknown; // FormatCode of the loaded file

    bool operator==(const ImageFacts&) const = default;
};

// Where and how saveFile writes. A load makes the loaded type the save type.
struct SaveOptions {
    std::string fileName;      // native path of the target
    int fileType = FormatJpeg; // a FormatCode
    bool jpgProgressive = false;
    bool jpgGrayscale = false;
    int jpgLumFactor = 90;      // quality 1..100 of the luminance tables
    int jpgChromFactor = 90;    // quality 1..100 of the chrominance tables
    int32_t jpgSubSampling = 2; // 0 = 4:4:4, 1 = 4:2:2, 2 = 4:2:0
    int32_t ljpCompMethod = 0;  // 0 = optimal Huffman tables, 1 = the standard ones
    int32_t ljpCompType = 0;    // 0 = grey when the image is grey, else RGB; 1 = grey; 2 = RGB
    int ljpPrediction = 1;      // predictor 1..7
    bool pngInterlaced = false;
    bool gifInterlaced = false;
    int32_t gifType = 1;   // 0 = GIF87a, 1 = GIF89a
    int32_t gifTColor = 0; // the colour made transparent when gifTransparent is on
    bool gifTransparent = false;
    // 0 none, 1 PackBits, 2 LZW, 3 Deflate, 4 JPEG, 5 CCITT G3, 6 CCITT G4, 7 LZMA, 8 Zstandard, 9 WebP
    int32_t tifCompression = 2;
    bool multiPage = false; // TIFF and DCX: add the image to the pages already in the target
    int32_t pbmType = 0;    // 0 = raw (binary), 1 = plain (ASCII)
    int32_t pgmType = 0;
    int32_t ppmType = 0;

    bool operator==(const SaveOptions&) const = default;
};

// What a load reads besides the file.
struct LoadOptions {
    int page = 0; // page of a multi-page file, 0-based
    std::string password;

    bool operator==(const LoadOptions&) const = default;
};

// The processing area: while on, operations that keep the size (and drawing) change only this rectangle.
struct ProcessingArea {
    bool on = false;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    bool operator==(const ProcessingArea&) const = default;
};

// The values the last AdjustRGB and AdjustHSL used (after clamping).
struct AdjustValues {
    int red = 0, green = 0, blue = 0; // of AdjustRGB
    int hue = 0, sat = 0, lum = 0;    // of AdjustHSL
    int type = 0;                     // of AdjustRGB: 0 add, 1 tint

    bool operator==(const AdjustValues&) const = default;
};

// Page values kept for printing; the engine only stores them.
struct PrinterValues {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t hdc = 0;

    bool operator==(const PrinterValues&) const = default;
};

// How shapes are drawn.
struct DrawAttributes {
    int32_t mode = 13;     // raster mode 1..16, 13 = copy pen
    int32_t style = 0;     // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 invisible, 6 inside solid
    int width = 1;         // pen width >= 1
    int32_t fillStyle = 1; // 0 solid, 1 transparent, 2..7 hatches
    int32_t fillColor = 0;

    bool operator==(const DrawAttributes&) const = default;
};

// The font of drawText.
struct TextFont {
    std::string name = "Arial";
    int32_t size = 12; // points at 96 dpi, 1..2000
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;

    bool operator==(const TextFont&) const = default;
};

// One instance holds one current image and its settings. The settings are plain structs read and
// written whole; a setter refuses a value out of range with Invalid procedure call (5) and keeps the
// previous settings, and brings values it accepts into range (clamps them).
class ImagingEngine {
public:
    virtual ~ImagingEngine() = default;

    // ---- Loading, saving, limits ----
    virtual ImageFacts facts() const = 0;
    // Loads the file (native path) as the current image; "" empties the image. Throws ImagingError;
    // on failure the previous image stays.
    virtual void load(const std::string& nativePath) = 0;
    virtual LoadOptions loadOptions() const = 0;
    virtual void setLoadOptions(const LoadOptions& options) = 0;
    virtual SaveOptions saveOptions() const = 0;
    virtual void setSaveOptions(const SaveOptions& options) = 0;
    // Encodes the current image in the save type with the save options and hands the bytes to the writer.
    virtual void saveFile() = 0;
    virtual void setFileWriter(FileWriter writer) = 0;
    virtual int32_t numPages(const std::string& nativePath) = 0;
    virtual int64_t pixelLimit() const = 0; // images with more pixels are refused (default 200 MP)
    virtual void setPixelLimit(int64_t pixels) = 0;
    // Bytes of memory the engine may use (default 2 GiB, at least kMinimumMemoryBudget): given to
    // GraphicsMagick as its memory, map and disk limits, and checked before a load or an operation
    // allocates, so that an image or a result that would pass it is refused with Out of memory (7).
    virtual int64_t memoryBudget() const = 0;
    virtual void setMemoryBudget(int64_t bytes) = 0;
    virtual int lastError() const = 0;         // 0, or the script error number of the last failed operation
    virtual void setLastError(int number) = 0; // the caller's record of its last call (FX keeps ImagError)
    virtual int32_t uniqueColors() = 0;

    // ---- Settings kept for operations and drawing ----
    virtual ProcessingArea processingArea() const = 0;
    virtual void setProcessingArea(const ProcessingArea& area) = 0; // a negative size is refused while on
    virtual AdjustValues adjustValues() const = 0;
    virtual PrinterValues printerValues() const = 0;
    virtual void setPrinterValues(const PrinterValues& values) = 0;
    virtual DrawAttributes drawAttributes() const = 0;
    virtual void setDrawAttributes(const DrawAttributes& attributes) = 0;
    virtual TextFont font() const = 0;
    virtual void setFont(const TextFont& font) = 0;
    virtual int32_t backColor() const = 0;
    virtual void setBackColor(int32_t colour) = 0;
    virtual int64_t windowHandle() const = 0; // of the view showing this engine, 0 without a display
    virtual void setWindowHandle(int64_t handle) = 0;
    virtual bool initSetting(InitSetting which) const = 0;
    virtual void setInitSetting(InitSetting which, bool on) = 0;

    // ---- Picture, change listener, clipboard, undo ----
    virtual Rgba8Image exportRgba8() = 0;
    virtual void importRgba8(const Rgba8Image& image) = 0; // replaces the current image (undoable)
    // Called after every change of the current image while ViewUpdates is on.
    virtual void setChangeListener(std::function<void()> listener) = 0;
    virtual void setClipboard(ClipboardPort* clipboard) = 0; // not owned
    virtual void setWindowCapture(WindowCapture capture) = 0;
    virtual void copy() = 0;
    virtual void paste() = 0;
    virtual void undo() = 0;
    // Whether operations keep the previous image for Undo (on by default). A caller that knows Undo
    // will not be asked for switches it off, so that operations need no copy of the image.
    virtual void setUndoKept(bool on) { (void)on; }
    // The photos a batch run will load, in order (native paths; empty after the run): while the
    // script works on one, the next ones may be read ahead. What the script sees does not change.
    virtual void setReadAheadFiles(std::vector<std::string> nativePaths) { (void)nativePaths; }

    // ---- Image operations ----
    virtual void autoContrast() = 0;
    virtual void blur() = 0;
    virtual void diffuse() = 0;
    virtual void dilate() = 0;
    virtual void emboss() = 0;
    virtual void equalize() = 0;
    virtual void erode() = 0;
    virtual void flip() = 0;
    virtual void median() = 0;
    virtual void mirror() = 0;
    virtual void negate() = 0;
    virtual void outline() = 0;

    virtual void brightness(int percent) = 0;  // -100..100 % of full scale
    virtual void blend(int percent) = 0;       // 0..100 % toward BackColor
    virtual void mosaic(int blockSize) = 0;    // pixels
    virtual void posterize(int levels) = 0;    // per channel, 2..255
    virtual void sharpen(int strength) = 0;    // 1..100
    virtual void soften(int strength) = 0;     // 1..100
    virtual void solarize(int threshold) = 0;  // 0..255
    virtual void parabolic(int whiteTone) = 0; // tone 0..255 that becomes white
    virtual void pinch(int amount) = 0;        // -100..100, + pinches in, - bulges

    virtual void resample(int dpiX, int dpiY) = 0;     // new resolution (none stored counts as 96)
    virtual void resize(int width, int height) = 0;    // exact size, plain filter
    virtual void picResize(int width, int height) = 0; // exact size, photo quality
    virtual void twist(int degrees, int radius) = 0;   // radius in px, 0 = half the smaller side
    virtual void tile(int across, int down) = 0;       // copies
    virtual void noise(int amount, int type) = 0;      // 0..100; 0 uniform, 1 gaussian, 2 impulse, 3 mono
    // Edge 0 top, 1 bottom, 2 left, 3 right, narrowed by 0..99 %.
    virtual void perspective(int edge, int percent) = 0;

    virtual void buttonize(int bevelWidth, int bevelHeight, int raised) = 0; // raised 1, sunken 0
    virtual void adjustHSL(int hue, int saturation, int lightness) = 0; // -180..180, -100..100, -100..100
    // 1, 4, 8, 16, 24 or 32 bpp; palette 0 adaptive, 1 6x6x6 cube, 2 grey; dither 0 none, 1 ordered,
    // 2 error diffusion.
    virtual void colorDepth(int bitsPerPixel, int palette, int dither) = 0;
    virtual void mBlur(int length, int sigma, int degrees) = 0;            // length in px
    virtual void ripple(int amplitude, int wavelength, int direction) = 0; // 0 horizontal, 1 vertical

    virtual void adjustRGB(int type, int red, int green, int blue) = 0; // type 0 add, 1 tint
    virtual void crop(int left, int top, int width, int height) = 0;    // cut to the image
    // Destination of the top-left, top-right, bottom-right and bottom-left corners.
    virtual void pWarp(int topLeftX, int topLeftY, int topRightX, int topRightY, int bottomRightX,
                       int bottomRightY, int bottomLeftX, int bottomLeftY) = 0;
    virtual void cropBorder(float tolerance, int border) = 0; // %; border 0 black, 1 white, 2 top-left pixel
    // Tolerance %, colour to trim (default the top-left pixel), margin kept in px (default 0).
    virtual void autoCrop(float tolerance, std::optional<int32_t> colour, std::optional<int32_t> margin) = 0;
    // Stretch to fit; file (empty or missing = clipboard), position, opacity % (100), mode (0 over),
    // transparent colour (-1 none).
    virtual void merge(bool stretch, std::optional<std::string> file, std::optional<int32_t> x,
                       std::optional<int32_t> y, std::optional<int32_t> opacity, std::optional<int32_t> mode,
                       std::optional<int32_t> transparentColour) = 0;
    virtual void rotate(double degrees) = 0; // + = clockwise
    virtual void swirl(double degrees) = 0;
    virtual void gamma(float value) = 0; // > 1 brightens
    virtual void replaceColors(int32_t oldColour, int32_t newColour, int32_t tolerance) = 0;
    // 3x3 kernel (first nine entries of the array), divisor, intensity added after dividing.
    virtual void matrix(std::span<const int16_t> kernel, int divisor, int intensity) = 0;

    // ---- Colour separation ----
    virtual void separate(int model) = 0;            // 0 RGB, 1 HSL, 2 CMY, 3 CMYK
    virtual int32_t separatedPlane(int index) = 0;   // handle of plane 0..3 of the last separation
    virtual int32_t imageHandle() const = 0;         // handle of the current image
    virtual void setImageHandle(int32_t handle) = 0; // makes that plane the current image

    // ---- Drawing (optional colours default to the last colour used, black at first) ----
    virtual void drawText(int x, int y, const std::string& text, std::optional<int32_t> colour) = 0;
    // Line from (x1,y1) to (x2,y2); box: draw the rectangle with those corners; fill: fill it.
    virtual void drawLine(int x1, int y1, int x2, int y2, std::optional<int32_t> colour,
                          std::optional<bool> box, std::optional<bool> fill) = 0;
    // Centre, radius, colour, aspect (vertical radius = radius * aspect, default 1).
    virtual void drawCircle(int x, int y, int radius, std::optional<int32_t> colour,
                            std::optional<double> aspect) = 0;
    // Centre, radii, start and end angle in degrees clockwise from 3 o'clock.
    virtual void drawArc(int cx, int cy, int rx, int ry, int startDeg, int endDeg,
                         std::optional<int32_t> colour) = 0;
    virtual void drawPie(int cx, int cy, int rx, int ry, int startDeg, int endDeg,
                         std::optional<int32_t> colour) = 0;
    // Corners and the width and height of the corner ellipse.
    virtual void drawRoundRect(int x1, int y1, int x2, int y2, int cornerW, int cornerH,
                               std::optional<int32_t> colour) = 0;
    // Cubic Bezier through start, two control points and end.
    virtual void drawCurve(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                           std::optional<int32_t> colour) = 0;
    // Two to six points (the optional ones in pairs), then the colour.
    virtual void drawPolygon(int x1, int y1, int x2, int y2, std::optional<int> x3, std::optional<int> y3,
                             std::optional<int> x4, std::optional<int> y4, std::optional<int> x5,
                             std::optional<int> y5, std::optional<int> x6, std::optional<int> y6,
                             std::optional<int32_t> colour) = 0;
    virtual void captureWindow(int32_t handle) = 0;
};

// ---- One field of a settings struct at a time ----

namespace detail {
// How each struct is read from the engine, and written back whole where it can be written.
template <class S> struct EngineStruct;
#define QV_ENGINE_STRUCT(S, get)                                                                             \
    template <> struct EngineStruct<S> {                                                                     \
        static S read(const ImagingEngine& e) { return e.get(); }                                            \
    }
#define QV_WRITABLE_ENGINE_STRUCT(S, get, set)                                                               \
    template <> struct EngineStruct<S> {                                                                     \
        static S read(const ImagingEngine& e) { return e.get(); }                                            \
        static void write(ImagingEngine& e, const S& s) { e.set(s); }                                        \
    }
QV_ENGINE_STRUCT(ImageFacts, facts);
QV_ENGINE_STRUCT(AdjustValues, adjustValues);
QV_WRITABLE_ENGINE_STRUCT(LoadOptions, loadOptions, setLoadOptions);
QV_WRITABLE_ENGINE_STRUCT(SaveOptions, saveOptions, setSaveOptions);
QV_WRITABLE_ENGINE_STRUCT(ProcessingArea, processingArea, setProcessingArea);
QV_WRITABLE_ENGINE_STRUCT(PrinterValues, printerValues, setPrinterValues);
QV_WRITABLE_ENGINE_STRUCT(DrawAttributes, drawAttributes, setDrawAttributes);
QV_WRITABLE_ENGINE_STRUCT(TextFont, font, setFont);
#undef QV_ENGINE_STRUCT
#undef QV_WRITABLE_ENGINE_STRUCT

template <class S, class T> S structOf(T S::*);
template <class S, class T> T typeOf(T S::*);
} // namespace detail

// The type of a field, as in FieldType<&SaveOptions::jpgLumFactor> (int).
template <auto Field> using FieldType = decltype(detail::typeOf(Field));

// Reads one field: field<&ImageFacts::width>(engine).
template <auto Field> FieldType<Field> field(const ImagingEngine& engine) {
    return detail::EngineStruct<decltype(detail::structOf(Field))>::read(engine).*Field;
}

// Writes one field and keeps the others: the struct is read, changed and written back whole, so the
// engine checks it as any other write (setField<&SaveOptions::multiPage>(engine, true)).
template <auto Field> void setField(ImagingEngine& engine, FieldType<Field> value) {
    using Struct = detail::EngineStruct<decltype(detail::structOf(Field))>;
    auto settings = Struct::read(engine);
    settings.*Field = std::move(value);
    Struct::write(engine, settings);
}

} // namespace qv::imaging
