// MagickEngine: the ImagingEngine on GraphicsMagick. Magick++ types stay behind the pimpl.
#pragma once

#include "imaging/imagingengine.h"

#include <memory>

namespace qv::imaging {

struct EngineState;

// GraphicsMagick's worker threads for the whole process: n >= 1, or 0 for the default (4, or the
// number of processors when there are fewer). OMP_NUM_THREADS is not consulted.
void setWorkerThreads(int n);
// The count in force, never the 0 that asks for the default: 2 on a machine with two processors, 4
// on one with sixteen. A count set explicitly is not capped by the number of processors.
// Initialises GraphicsMagick if that has not happened yet.
int workerThreads();

// Holds one current picture with its facts, options and a single undo step. Loading detects the
// format and hands the bytes either to the program's own decoders or to GraphicsMagick, and a JPEG
// may keep its compressed bytes until something needs the pixels. Code that reads the pixels must
// therefore call ensureDecoded first. Paste, window capture and plane selection bring in a new
// picture through the same replaceImage step of the state, and failures reach the caller as
// ImagingError.
class MagickEngine final : public ImagingEngine {
public:
    MagickEngine();
    ~MagickEngine() override;
    // The deleted copy operations also keep the compiler from supplying moves, so an engine stays
    // where it was built and is passed by reference or pointer.
    MagickEngine(const MagickEngine&) = delete;
    MagickEngine& operator=(const MagickEngine&) = delete;

    // Loads from bytes already in memory; nameHint supplies the file name (for messages and for the
    // formats without a signature, which the extension decides).
    void loadFromBytes(std::vector<uint8_t> bytes, const std::string& nameHint);

    // Answers from stored fields without decoding. Width and height are those after automatic
    // orientation: a 4000 x 3000 photo with orientation 6 is reported as 3000 x 4000.
    ImageFacts facts() const override;
    // An empty path unloads the picture: the facts, pending work, undo step and separation source
    // are cleared and the listener is told. Otherwise the first bytes are checked against the
    // limits before the rest of the file is read. A failure stores its number for lastError and is
    // thrown as well.
    void load(const std::string& nativePath) override;
    LoadOptions loadOptions() const override;
    void setLoadOptions(const LoadOptions& options) override;
    SaveOptions saveOptions() const override;
    // A successful load overwrites the file type with that of the loaded file, so a caller who
    // wants another type must set it after loading.
    void setSaveOptions(const SaveOptions& options) override;
    void saveFile() override;
    void setFileWriter(FileWriter writer) override;
    // Reads the file by itself and leaves the loaded picture alone. Some single-image formats
    // answer 1 at once; for the others GraphicsMagick reads the headers and the images in its list
    // are counted.
    int32_t numPages(const std::string& nativePath) override;
    int64_t pixelLimit() const override;
    void setPixelLimit(int64_t pixels) override;
    int64_t memoryBudget() const override;
    void setMemoryBudget(int64_t bytes) override;
    int lastError() const override;
    void setLastError(int number) override;
    // Not const, like exportRgba8, because a picture whose decoding was put off is decoded by the
    // call. Without a picture the answer is 0.
    int32_t uniqueColors() override;

    ProcessingArea processingArea() const override;
    void setProcessingArea(const ProcessingArea& area) override;
    AdjustValues adjustValues() const override;
    PrinterValues printerValues() const override;
    void setPrinterValues(const PrinterValues& values) override;
    DrawAttributes drawAttributes() const override;
    void setDrawAttributes(const DrawAttributes& attributes) override;
    TextFont font() const override;
    void setFont(const TextFont& font) override;
    int32_t backColor() const override;
    void setBackColor(int32_t colour) override;
    int64_t windowHandle() const override;
    void setWindowHandle(int64_t handle) override;
    bool initSetting(InitSetting which) const override;
    void setInitSetting(InitSetting which, bool on) override;

    // Four bytes a pixel, row by row, with alpha 255 throughout when the picture has no alpha
    // channel. Without a picture the result has no pixels, and nothing is thrown.
    Rgba8Image exportRgba8() override;
    void importRgba8(const Rgba8Image& image) override;
    void setChangeListener(std::function<void()> listener) override;
    void setClipboard(ClipboardPort* clipboard) override;
    void setWindowCapture(WindowCapture capture) override;
    void copy() override;
    void paste() override;
    void undo() override;
    void setUndoKept(bool on) override;
    void setReadAheadFiles(std::vector<std::string> nativePaths) override;
    // Reads JPEG facts from the markers and takes the direct 8-bit path for a first downscale (on by
    // default); off, both go through GraphicsMagick. For tests and benchmarks that compare the two.
    void setDirectJpeg(bool on);

    void autoContrast() override;
    void blur() override;
    void diffuse() override;
    void dilate() override;
    void emboss() override;
    void equalize() override;
    void erode() override;
    void flip() override;
    void median() override;
    void mirror() override;
    void negate() override;
    void outline() override;
    void brightness(int percent) override;
    void blend(int percent) override;
    void mosaic(int blockSize) override;
    void posterize(int levels) override;
    void sharpen(int strength) override;
    void soften(int strength) override;
    void solarize(int threshold) override;
    void parabolic(int whiteTone) override;
    void pinch(int amount) override;
    void resample(int dpiX, int dpiY) override;
    void resize(int width, int height) override;
    void picResize(int width, int height) override;
    void twist(int degrees, int radius) override;
    void tile(int across, int down) override;
    void noise(int amount, int type) override;
    void perspective(int edge, int percent) override;
    void buttonize(int bevelWidth, int bevelHeight, int raised) override;
    void adjustHSL(int hue, int saturation, int lightness) override;
    void colorDepth(int bitsPerPixel, int palette, int dither) override;
    void mBlur(int length, int sigma, int degrees) override;
    void ripple(int amplitude, int wavelength, int direction) override;
    void adjustRGB(int type, int red, int green, int blue) override;
    void crop(int left, int top, int width, int height) override;
    // The corners run clockwise from the top left, not row by row. All eight values are plain
    // ints, so a swapped pair still compiles.
    void pWarp(int topLeftX, int topLeftY, int topRightX, int topRightY, int bottomRightX, int bottomRightY,
               int bottomLeftX, int bottomLeftY) override;
    void cropBorder(float tolerance, int border) override;
    void autoCrop(float tolerance, std::optional<int32_t> colour, std::optional<int32_t> margin) override;
    void merge(bool stretch, std::optional<std::string> file, std::optional<int32_t> x,
               std::optional<int32_t> y, std::optional<int32_t> opacity, std::optional<int32_t> mode,
               std::optional<int32_t> transparentColour) override;
    void rotate(double degrees) override;
    void swirl(double degrees) override;
    void gamma(float value) override;
    void replaceColors(int32_t oldColour, int32_t newColour, int32_t tolerance) override;
    // The span only refers to the caller's numbers, which must stay valid for the length of the
    // call.
    void matrix(std::span<const int16_t> kernel, int divisor, int intensity) override;
    // The first of three steps: separate remembers the colour picture, separatedPlane turns a
    // plane index into a handle, and setImageHandle makes that plane the current picture. A load
    // drops the remembered picture, and the handles taken from it are then refused.
    void separate(int model) override;
    int32_t separatedPlane(int index) override;
    // 0 without a picture, otherwise counted from 1000, well away from the plane handles of 1 to
    // 16. setImageHandle refuses this value, as it accepts planes only.
    int32_t imageHandle() const override;
    void setImageHandle(int32_t handle) override;

    // The colour is optional because 0 is a real colour, black, and could not also stand for "none
    // given".
    void drawText(int x, int y, const std::string& text, std::optional<int32_t> colour) override;
    void drawLine(int x1, int y1, int x2, int y2, std::optional<int32_t> colour, std::optional<bool> box,
                  std::optional<bool> fill) override;
    void drawCircle(int x, int y, int radius, std::optional<int32_t> colour,
                    std::optional<double> aspect) override;
    void drawArc(int cx, int cy, int rx, int ry, int startDeg, int endDeg,
                 std::optional<int32_t> colour) override;
    void drawPie(int cx, int cy, int rx, int ry, int startDeg, int endDeg,
                 std::optional<int32_t> colour) override;
    void drawRoundRect(int x1, int y1, int x2, int y2, int cornerW, int cornerH,
                       std::optional<int32_t> colour) override;
    void drawCurve(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                   std::optional<int32_t> colour) override;
    // The first two points are required; the other four are optional, which allows up to six
    // corners.
    void drawPolygon(int x1, int y1, int x2, int y2, std::optional<int> x3, std::optional<int> y3,
                     std::optional<int> x4, std::optional<int> y4, std::optional<int> x5,
                     std::optional<int> y5, std::optional<int> x6, std::optional<int> y6,
                     std::optional<int32_t> colour) override;
    void captureWindow(int32_t handle) override;

private:
    // The caller has already recognised the file; code only selects the decoder, with the bitmap
    // metafile as the last branch, and becomes the format and save type. Decoding happens at once,
    // even when deferred decoding is on. For lossless JPEG the depth is components times
    // precision, so one 12-bit component gives 12.
    void loadWithOwnDecoder(std::vector<uint8_t> bytes, const std::string& nameHint, int code);

    // A const method can still change the state, because unique_ptr does not pass constness on to
    // what it points to; the compiler will not catch a getter that writes through m.
    std::unique_ptr<EngineState> m;
};

} // namespace qv::imaging
