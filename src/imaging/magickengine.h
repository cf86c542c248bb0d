// MagickEngine: the ImagingEngine on GraphicsMagick. Magick++ types stay behind the pimpl.
#pragma once

#include "imaging/imagingengine.h"

#include <memory>

namespace qv::imaging {

// Loads, edits and exports pictures through GraphicsMagick behind an interface that shows none of
// its types. A load detects the format from the bytes and the name, checks the dimensions against
// the limits, then decodes through GraphicsMagick or one of the engine's own decoders. Its state
// lives in one EngineState: the picture or its still encoded bytes, the facts reported about it,
// the save options, one undo level and the source for colour separation. Because decoding may be
// deferred, exporting, counting colours and separating first make sure that the pixels exist. A
// successful load drops the undo level and the separation source, so both belong to the current
// file.
struct EngineState;

// GraphicsMagick's worker threads for the whole process: n >= 1, or 0 for the default (4, or the
// number of processors when there are fewer). OMP_NUM_THREADS is not consulted.
void setWorkerThreads(int n);
// Initialises GraphicsMagick on first use, so even this query can do real work. With the default
// setting, 2 processors give 2 and 16 give 4; an unknown processor count is taken as 1.
int workerThreads();

// Resource limits and the thread count are process-wide in GraphicsMagick, so engines share them;
// a load therefore applies this engine's own limits again before it decodes.
class MagickEngine final : public ImagingEngine {
public:
    MagickEngine();
    // Defined in the source file because unique_ptr can only delete EngineState where that type is
    // complete.
    ~MagickEngine() override;
    MagickEngine(const MagickEngine&) = delete;
    MagickEngine& operator=(const MagickEngine&) = delete;

    // Loads from bytes already in memory; nameHint supplies the file name (for messages and for the
    // formats without a signature, which the extension decides).
    void loadFromBytes(std::vector<uint8_t> bytes, const std::string& nameHint);

    std::string fileName() const override;
    // An empty path unloads the picture and resets its facts, but leaves the save options and page
    // number alone. Otherwise the first bytes are checked against the limits before the rest is
    // read, and an ImagingError leaves its number in lastError before it goes on to the caller.
    void setFileName(const std::string& nativePath) override;
    std::string saveFileName() const override;
    void setSaveFileName(const std::string& nativePath) override;
    int saveFileType() const override;
    void setSaveFileType(int code) override;
    void saveFile() override;
    // An empty writer restores the default, writeFileReplacing, so a writer is set at all times.
    void setFileWriter(FileWriter writer) override;
    int32_t numPages(const std::string& nativePath) override;
    int pageNbr() const override;
    // Does not reload by itself: set the page before the load that should use it. Negative numbers
    // become 0.
    void setPageNbr(int page) override;
    std::string picPassword() const override;
    void setPicPassword(const std::string& password) override;
    int64_t pixelLimit() const override;
    // Values below 1 become 1. GraphicsMagick gets four times the limit, so 100,000,000 here gives
    // it 400,000,000 and the engine's own check speaks first; the product is capped at INT64_MAX.
    void setPixelLimit(int64_t pixels) override;
    int64_t memoryBudget() const override;
    // Raised to kMinimumMemoryBudget if lower, then passed to GraphicsMagick and to the
    // read-ahead, if one exists.
    void setMemoryBudget(int64_t bytes) override;
    bool saveJpgProgressive() const override;
    void setSaveJpgProgressive(bool on) override;
    bool saveJpgGrayscale() const override;
    void setSaveJpgGrayscale(bool on) override;
    int saveJpgLumFactor() const override;
    // Clamped to 1 to 100, so 0 becomes 1; the predictor and TIFF compression setters refuse bad
    // values instead.
    void setSaveJpgLumFactor(int factor) override;
    int saveJpgChromFactor() const override;
    void setSaveJpgChromFactor(int factor) override;
    int32_t saveJpgSubSampling() const override;
    void setSaveJpgSubSampling(int32_t code) override;
    int32_t saveLjpCompMethod() const override;
    void setSaveLjpCompMethod(int32_t method) override;
    int32_t saveLjpCompType() const override;
    void setSaveLjpCompType(int32_t type) override;
    int saveLjpPrediction() const override;
    void setSaveLjpPrediction(int predictor) override;
    bool savePngInterlaced() const override;
    void setSavePngInterlaced(bool on) override;
    bool saveGifInterlaced() const override;
    void setSaveGifInterlaced(bool on) override;
    int32_t saveGifType() const override;
    void setSaveGifType(int32_t type) override;
    int32_t saveGifTColor() const override;
    void setSaveGifTColor(int32_t colour) override;
    bool saveGifTransparent() const override;
    void setSaveGifTransparent(bool on) override;
    int32_t saveTifCompression() const override;
    void setSaveTifCompression(int32_t code) override;
    bool saveMultiPage() const override;
    void setSaveMultiPage(bool on) override;
    int32_t savePbmType() const override;
    void setSavePbmType(int32_t type) override;
    int32_t savePgmType() const override;
    void setSavePgmType(int32_t type) override;
    int32_t savePpmType() const override;
    void setSavePpmType(int32_t type) override;
    // Known without decoding: EXIF orientations 5 to 8 swap the sides, so a 4000 x 3000 JPEG
    // turned by orientation 6 reports 3000 x 4000 at once.
    int32_t width() const override;
    int32_t height() const override;
    int32_t imagWidth() const override;
    int32_t imagHeight() const override;
    // Describes the file's storage after a load: a 16-colour palette gives 4, 16-bit RGB with
    // alpha gives 64. Selecting a separated plane sets it to 8.
    int bitsPerPixel() const override;
    int64_t fileSize() const override;
    int fileFormat() const override;
    int lastError() const override;
    void setLastError(int number) override;
    // Marks each 8-bit RGB value in a bitset of 2^24 bits (2 MiB), one row at a time. Alpha is
    // ignored, and deeper samples that round to the same 8 bits count once. Returns 0 without an
    // image.
    int32_t uniqueColors() override;
    std::vector<FormatInfo> formatTable() const override;
    bool ipArea() const override;
    int32_t ipAreaX() const override;
    int32_t ipAreaY() const override;
    int32_t ipAreaWidth() const override;
    int32_t ipAreaHeight() const override;
    int ipAdjustRed() const override;
    int ipAdjustGreen() const override;
    int ipAdjustBlue() const override;
    int ipAdjustHue() const override;
    int ipAdjustSat() const override;
    int ipAdjustLum() const override;
    int ipAdjustType() const override;
    int32_t printerLeft() const override;
    void setPrinterLeft(int32_t v) override;
    int32_t printerTop() const override;
    void setPrinterTop(int32_t v) override;
    int32_t printerWidth() const override;
    void setPrinterWidth(int32_t v) override;
    int32_t printerHeight() const override;
    void setPrinterHeight(int32_t v) override;
    int32_t printerHdc() const override;
    void setPrinterHdc(int32_t v) override;
    int32_t backColor() const override;
    // Keeps the low 24 bits, so -1 becomes 0xFFFFFF.
    void setBackColor(int32_t colour) override;
    int64_t windowHandle() const override;
    void setWindowHandle(int64_t handle) override;
    bool initSetting(InitSetting which) const override;
    // AutoOrient and DeferredDecode are read during a load, so set them beforehand. Deferral
    // applies to JPEG only.
    void setInitSetting(InitSetting which, bool on) override;
    Rgba8Image exportRgba8() override;
    // Needs at least width x height x 4 bytes. If every alpha byte is 255 the alpha channel is
    // dropped and the depth is 24, otherwise 32. The file format is kept while a file name is set.
    void importRgba8(const Rgba8Image& image) override;
    void setChangeListener(std::function<void()> listener) override;
    // The pointer is not owned; it must stay valid while set.
    void setClipboard(ClipboardPort* clipboard) override;
    void setWindowCapture(WindowCapture capture) override;
    void copy() override;
    void paste() override;
    // Swaps the saved picture back and discards the other, so there is no redo.
    void undo() override;
    void setUndoKept(bool on) override;
    // The read-ahead is created by the first non-empty list; a later empty list still reaches it.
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
    void brightness(int intA) override;
    void blend(int intA) override;
    void mosaic(int intA) override;
    void posterize(int intA) override;
    void sharpen(int intA) override;
    void soften(int intA) override;
    void solarize(int intA) override;
    void parabolic(int intA) override;
    void pinch(int intA) override;
    void resample(int intA, int intB) override;
    void resize(int intA, int intB) override;
    void picResize(int intA, int intB) override;
    void twist(int intA, int intB) override;
    void tile(int intA, int intB) override;
    void noise(int intA, int intB) override;
    void perspective(int intA, int intB) override;
    void buttonize(int intA, int intB, int intC) override;
    void adjustHSL(int intA, int intB, int intC) override;
    void colorDepth(int intA, int intB, int intC) override;
    void mBlur(int intA, int intB, int intC) override;
    void ripple(int intA, int intB, int intC) override;
    void adjustRGB(int intA, int intB, int intC, int intD) override;
    void crop(int intA, int intB, int intC, int intD) override;
    void pWarp(int intA, int intB, int intC, int intD, int intE, int intF, int intG, int intH) override;
    void cropBorder(float sigA, int intA) override;
    void autoCrop(float sigA, std::optional<int32_t> varoA, std::optional<int32_t> varoB) override;
    void merge(bool bolA, std::optional<std::string> varoA, std::optional<int32_t> varoB,
               std::optional<int32_t> varoC, std::optional<int32_t> varoD, std::optional<int32_t> varoE,
               std::optional<int32_t> varoF) override;
    void rotate(double degrees) override;
    void swirl(double degrees) override;
    void gamma(float value) override;
    void replaceColors(int32_t oldColour, int32_t newColour, int32_t tolerance) override;
    void matrix(std::span<const int16_t> kernel, int divisor, int intensity) override;
    // Only keeps a copy that shares the pixels; the plane is computed in setImageHandle.
    void separate(int model) override;
    // Returns 1 + model x 4 + index: plane 2 of model 3 (CMYK) is 15. Index 3 exists for CMYK
    // alone.
    int32_t separatedPlane(int index) override;
    int32_t imageHandle() const override;
    // Reverses that sum: 15 gives model 14 / 4 = 3 and plane 14 % 4 = 2, yellow. The model must
    // match the last separate call. Model 2 negates the RGB channels, and the grey result becomes
    // the current picture.
    void setImageHandle(int32_t handle) override;
    int32_t drawMode() const override;
    void setDrawMode(int32_t mode) override;
    int32_t drawStyle() const override;
    void setDrawStyle(int32_t style) override;
    int drawWidth() const override;
    void setDrawWidth(int width) override;
    int32_t drawFillStyle() const override;
    void setDrawFillStyle(int32_t style) override;
    int32_t drawFillColor() const override;
    void setDrawFillColor(int32_t colour) override;
    std::string fontName() const override;
    void setFontName(const std::string& name) override;
    int32_t fontSize() const override;
    void setFontSize(int32_t points) override;
    bool fontBold() const override;
    void setFontBold(bool on) override;
    bool fontItalic() const override;
    void setFontItalic(bool on) override;
    bool fontUnderline() const override;
    void setFontUnderline(bool on) override;
    bool fontStrikethrough() const override;
    void setFontStrikethrough(bool on) override;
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
    void drawPolygon(int x1, int y1, int x2, int y2, std::optional<int> x3, std::optional<int> y3,
                     std::optional<int> x4, std::optional<int> y4, std::optional<int> x5,
                     std::optional<int> y5, std::optional<int> x6, std::optional<int> y6,
                     std::optional<int32_t> colour) override;
    // Omitted values keep their earlier setting; a negative size is refused only when switching
    // the area on.
    void area(bool on, std::optional<int32_t> x, std::optional<int32_t> y, std::optional<int32_t> w,
              std::optional<int32_t> h) override;
    void captureWindow(int32_t handle) override;

private:
    void loadWithOwnDecoder(std::vector<uint8_t> bytes, const std::string& nameHint, int code);

    std::unique_ptr<EngineState> m;
};

} // namespace qv::imaging
