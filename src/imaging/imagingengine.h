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
class ImagingEngine {
public:
    virtual ~ImagingEngine() = default;

    // ---- Loading, naming, saving ----
    virtual std::string fileName() const = 0;
    // Loads the file (native path) as the current image; "" empties the image. Throws ImagingError;
    // on failure the previous image and file name stay.
    virtual void setFileName(const std::string& nativePath) = 0;
    virtual std::string saveFileName() const = 0;
    virtual void setSaveFileName(const std::string& nativePath) = 0;
    virtual int saveFileType() const = 0; // a FormatCode
    virtual void setSaveFileType(int code) = 0;
    // Encodes the current image in saveFileType with the save options and hands the bytes to the writer.
    virtual void saveFile() = 0;
    virtual void setFileWriter(FileWriter writer) = 0;
    virtual int32_t numPages(const std::string& nativePath) = 0;
    virtual int pageNbr() const = 0; // page loaded by the next load, 0-based
    virtual void setPageNbr(int page) = 0;
    virtual std::string picPassword() const = 0;
    virtual void setPicPassword(const std::string& password) = 0;
    virtual int64_t pixelLimit() const = 0; // images with more pixels are refused (default 200 MP)
    virtual void setPixelLimit(int64_t pixels) = 0;
    // Bytes of memory the engine may use (default 2 GiB, at least kMinimumMemoryBudget): given to
    // GraphicsMagick as its memory, map and disk limits, and checked before a load or an operation
    // allocates, so that an image or a result that would pass it is refused with Out of memory (7).
    virtual int64_t memoryBudget() const = 0;
    virtual void setMemoryBudget(int64_t bytes) = 0;

    // ---- Save options ----
    virtual bool saveJpgProgressive() const = 0;
    virtual void setSaveJpgProgressive(bool on) = 0;
    virtual bool saveJpgGrayscale() const = 0;
    virtual void setSaveJpgGrayscale(bool on) = 0;
    virtual int saveJpgLumFactor() const = 0; // quality 1..100 of the luminance tables
    virtual void setSaveJpgLumFactor(int factor) = 0;
    virtual int saveJpgChromFactor() const = 0; // quality 1..100 of the chrominance tables
    virtual void setSaveJpgChromFactor(int factor) = 0;
    virtual int32_t saveJpgSubSampling() const = 0; // 0 = 4:4:4, 1 = 4:2:2, 2 = 4:2:0
    virtual void setSaveJpgSubSampling(int32_t code) = 0;
    virtual int32_t saveLjpCompMethod() const = 0;
    virtual void setSaveLjpCompMethod(int32_t method) = 0;
    virtual int32_t saveLjpCompType() const = 0;
    virtual void setSaveLjpCompType(int32_t type) = 0;
    virtual int saveLjpPrediction() const = 0; // predictor 1..7
    virtual void setSaveLjpPrediction(int predictor) = 0;
    virtual bool savePngInterlaced() const = 0;
    virtual void setSavePngInterlaced(bool on) = 0;
    virtual bool saveGifInterlaced() const = 0;
    virtual void setSaveGifInterlaced(bool on) = 0;
    virtual int32_t saveGifType() const = 0; // 0 = GIF87a, 1 = GIF89a
    virtual void setSaveGifType(int32_t type) = 0;
    virtual int32_t saveGifTColor() const = 0; // transparent colour
    virtual void setSaveGifTColor(int32_t colour) = 0;
    virtual bool saveGifTransparent() const = 0;
    virtual void setSaveGifTransparent(bool on) = 0;
    virtual int32_t saveTifCompression() const = 0;
    virtual void setSaveTifCompression(int32_t code) = 0;
    virtual bool saveMultiPage() const = 0;
    virtual void setSaveMultiPage(bool on) = 0;
    virtual int32_t savePbmType() const = 0; // 0 = raw (binary), 1 = plain (ASCII)
    virtual void setSavePbmType(int32_t type) = 0;
    virtual int32_t savePgmType() const = 0;
    virtual void setSavePgmType(int32_t type) = 0;
    virtual int32_t savePpmType() const = 0;
    virtual void setSavePpmType(int32_t type) = 0;

    // ---- Information (readable right after a load) ----
    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;
    virtual int32_t imagWidth() const = 0;
    virtual int32_t imagHeight() const = 0;
    virtual int bitsPerPixel() const = 0;
    virtual int64_t fileSize() const = 0;
    virtual int fileFormat() const = 0;        // FormatCode of the loaded file
    virtual int lastError() const = 0;         // 0, or the script error number of the last failed operation
    virtual void setLastError(int number) = 0; // the caller's record of its last call (FX keeps ImagError)
    virtual int32_t uniqueColors() = 0;
    virtual std::vector<FormatInfo> formatTable() const = 0;

    // ---- Processing area and adjustment values ----
    virtual bool ipArea() const = 0;
    virtual int32_t ipAreaX() const = 0;
    virtual int32_t ipAreaY() const = 0;
    virtual int32_t ipAreaWidth() const = 0;
    virtual int32_t ipAreaHeight() const = 0;
    virtual int ipAdjustRed() const = 0;
    virtual int ipAdjustGreen() const = 0;
    virtual int ipAdjustBlue() const = 0;
    virtual int ipAdjustHue() const = 0;
    virtual int ipAdjustSat() const = 0;
    virtual int ipAdjustLum() const = 0;
    virtual int ipAdjustType() const = 0;

    // ---- Printer and page values, background colour, view ----
    virtual int32_t printerLeft() const = 0;
    virtual void setPrinterLeft(int32_t v) = 0;
    virtual int32_t printerTop() const = 0;
    virtual void setPrinterTop(int32_t v) = 0;
    virtual int32_t printerWidth() const = 0;
    virtual void setPrinterWidth(int32_t v) = 0;
    virtual int32_t printerHeight() const = 0;
    virtual void setPrinterHeight(int32_t v) = 0;
    virtual int32_t printerHdc() const = 0;
    virtual void setPrinterHdc(int32_t v) = 0;
    virtual int32_t backColor() const = 0;
    virtual void setBackColor(int32_t colour) = 0;
    virtual int64_t windowHandle() const = 0; // of the view showing this engine, 0 without a display
    virtual void setWindowHandle(int64_t handle) = 0;

    // ---- Init settings ----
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

    // ---- Image operations (argument order as the FX members) ----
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

    virtual void brightness(int intA) = 0; // -100..100 % of full scale
    virtual void blend(int intA) = 0;      // 0..100 % toward BackColor
    virtual void mosaic(int intA) = 0;     // block size in pixels
    virtual void posterize(int intA) = 0;  // levels per channel 2..255
    virtual void sharpen(int intA) = 0;    // strength 1..100
    virtual void soften(int intA) = 0;     // strength 1..100
    virtual void solarize(int intA) = 0;   // threshold 0..255
    virtual void parabolic(int intA) = 0;  // tone 0..255 that becomes white
    virtual void pinch(int intA) = 0;      // -100..100, + pinches in, - bulges

    virtual void resample(int intA, int intB) = 0;  // new x/y resolution in dpi
    virtual void resize(int intA, int intB) = 0;    // exact size, plain filter
    virtual void picResize(int intA, int intB) = 0; // exact size, photo quality
    virtual void twist(int intA, int intB) = 0; // angle in degrees, radius in px (0 = half the smaller side)
    virtual void tile(int intA, int intB) = 0;  // copies across, down
    virtual void noise(int intA, int intB) = 0; // amount 0..100, type 0 uniform 1 gaussian 2 impulse 3 mono
    virtual void perspective(int intA,
                             int intB) = 0; // edge 0 top 1 bottom 2 left 3 right, narrowed by intB %

    virtual void buttonize(int intA, int intB, int intC) = 0; // bevel width, height, 1 raised / 0 sunken
    virtual void adjustHSL(int intA, int intB,
                           int intC) = 0; // hue -180..180, saturation, lightness -100..100
    virtual void colorDepth(int intA, int intB, int intC) = 0; // bpp, palette, dither
    virtual void mBlur(int intA, int intB, int intC) = 0;      // length px, sigma, angle
    virtual void ripple(int intA, int intB, int intC) = 0;     // amplitude, wavelength, 0 horiz / 1 vert

    virtual void adjustRGB(int intA, int intB, int intC, int intD) = 0; // type, red, green, blue
    virtual void crop(int intA, int intB, int intC, int intD) = 0;      // x, y, width, height
    // Destination x,y of the top-left, top-right, bottom-right and bottom-left corners.
    virtual void pWarp(int intA, int intB, int intC, int intD, int intE, int intF, int intG, int intH) = 0;
    virtual void cropBorder(float sigA, int intA) = 0; // tolerance %, 0 black / 1 white / 2 top-left pixel
    // Tolerance %, colour to trim (default the top-left pixel), margin kept in px (default 0).
    virtual void autoCrop(float sigA, std::optional<int32_t> varoA, std::optional<int32_t> varoB) = 0;
    // Stretch to fit; file (empty or missing = clipboard), x, y, opacity %, mode, transparent colour.
    virtual void merge(bool bolA, std::optional<std::string> varoA, std::optional<int32_t> varoB,
                       std::optional<int32_t> varoC, std::optional<int32_t> varoD,
                       std::optional<int32_t> varoE, std::optional<int32_t> varoF) = 0;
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

    // ---- Drawing attributes and font ----
    virtual int32_t drawMode() const = 0;
    virtual void setDrawMode(int32_t mode) = 0;
    virtual int32_t drawStyle() const = 0;
    virtual void setDrawStyle(int32_t style) = 0;
    virtual int drawWidth() const = 0;
    virtual void setDrawWidth(int width) = 0;
    virtual int32_t drawFillStyle() const = 0;
    virtual void setDrawFillStyle(int32_t style) = 0;
    virtual int32_t drawFillColor() const = 0;
    virtual void setDrawFillColor(int32_t colour) = 0;
    virtual std::string fontName() const = 0;
    virtual void setFontName(const std::string& name) = 0;
    virtual int32_t fontSize() const = 0; // points
    virtual void setFontSize(int32_t points) = 0;
    virtual bool fontBold() const = 0;
    virtual void setFontBold(bool on) = 0;
    virtual bool fontItalic() const = 0;
    virtual void setFontItalic(bool on) = 0;
    virtual bool fontUnderline() const = 0;
    virtual void setFontUnderline(bool on) = 0;
    virtual bool fontStrikethrough() const = 0;
    virtual void setFontStrikethrough(bool on) = 0;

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
    // Processing area on/off and its rectangle (left-out values keep their previous value).
    virtual void area(bool on, std::optional<int32_t> x, std::optional<int32_t> y, std::optional<int32_t> w,
                      std::optional<int32_t> h) = 0;
    virtual void captureWindow(int32_t handle) = 0;
};

} // namespace qv::imaging
