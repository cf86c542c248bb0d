// RecordingEngine: an ImagingEngine double that logs every operation call with its arguments and keeps
// the settings structs as they are written, for checking what FX passes to the engine.
#pragma once

#include "imaging/imagingengine.h"

#include <sstream>
#include <string>
#include <vector>

namespace qv::effects::test {

using namespace qv::imaging;

// Calls are logged as "name(arg,arg,...)": numbers as C++ prints them, strings in quotes, a left-out
// optional argument as "-", floating values with a trailing "f" (float) or "d" (double) so tests see
// the type that reached the engine.
class RecordingEngine : public ImagingEngine {
public:
    std::vector<std::string> calls;
    int32_t imageWidth = 0;
    int recordedError = 0;
    int32_t imageHeight = 0;
    bool failNextLoad = false; // load throws ImagingError (file not found) once

    std::string last() const { return calls.empty() ? std::string() : calls.back(); }

    template <class... A> void log(const char* name, const A&... args) {
        std::ostringstream out;
        out << name << '(';
        bool first = true;
        ((out << (first ? "" : ","), put(out, args), first = false), ...);
        out << ')';
        calls.push_back(out.str());
    }

    // ---- Loading, saving, limits ----
    ImageFacts facts() const override {
        return {m_fileName, imageWidth, imageHeight, 24, fileBytes, FormatPng};
    }
    void load(const std::string& p) override {
        log("load", p);
        if (failNextLoad) {
            failNextLoad = false;
            throw ImagingError(ErrorCategory::FileNotFound, p, "the file does not exist");
        }
        m_fileName = p;
    }
    LoadOptions loadOptions() const override { return m_load; }
    void setLoadOptions(const LoadOptions& o) override { m_load = o; }
    SaveOptions saveOptions() const override { return m_save; }
    void setSaveOptions(const SaveOptions& o) override { m_save = o; }
    void saveFile() override {
        log("saveFile");
        if (writer) writer(m_save.fileName, std::span<const uint8_t>(savedBytes));
    }
    void setFileWriter(FileWriter w) override { writer = std::move(w); }
    int32_t numPages(const std::string& p) override {
        log("numPages", p);
        return 3;
    }
    int64_t pixelLimit() const override { return m_pixelLimit; }
    void setPixelLimit(int64_t p) override { m_pixelLimit = p; }
    int64_t memoryBudget() const override { return m_memoryBudget; }
    void setMemoryBudget(int64_t b) override { m_memoryBudget = b; }
    int lastError() const override { return recordedError; }
    void setLastError(int number) override { recordedError = number; }
    int32_t uniqueColors() override { return 7; }

    // ---- Settings ----
    ProcessingArea processingArea() const override { return m_area; }
    void setProcessingArea(const ProcessingArea& a) override { m_area = a; }
    AdjustValues adjustValues() const override { return {}; }
    PrinterValues printerValues() const override { return m_printer; }
    void setPrinterValues(const PrinterValues& v) override { m_printer = v; }
    DrawAttributes drawAttributes() const override { return m_draw; }
    void setDrawAttributes(const DrawAttributes& a) override { m_draw = a; }
    TextFont font() const override { return m_font; }
    void setFont(const TextFont& f) override { m_font = f; }
    int32_t backColor() const override { return m_back; }
    void setBackColor(int32_t v) override { m_back = v; }
    int64_t windowHandle() const override { return m_window; }
    void setWindowHandle(int64_t h) override { m_window = h; }
    bool initSetting(InitSetting w) const override { return init[static_cast<int>(w)]; }
    void setInitSetting(InitSetting w, bool on) override { init[static_cast<int>(w)] = on; }

    Rgba8Image exportRgba8() override { return {imageWidth, imageHeight, {}}; }
    void importRgba8(const Rgba8Image& i) override { log("importRgba8", i.width, i.height); }
    void setChangeListener(std::function<void()>) override {}
    void setClipboard(ClipboardPort* c) override { clipboard = c; }
    void setWindowCapture(WindowCapture c) override { capture = std::move(c); }
    void copy() override { log("copy"); }
    void paste() override { log("paste"); }
    void undo() override { log("undo"); }

    // ---- Operations ----
    void autoContrast() override { log("autoContrast"); }
    void blur() override { log("blur"); }
    void diffuse() override { log("diffuse"); }
    void dilate() override { log("dilate"); }
    void emboss() override { log("emboss"); }
    void equalize() override { log("equalize"); }
    void erode() override { log("erode"); }
    void flip() override { log("flip"); }
    void median() override { log("median"); }
    void mirror() override { log("mirror"); }
    void negate() override { log("negate"); }
    void outline() override { log("outline"); }
    void brightness(int a) override { log("brightness", a); }
    void blend(int a) override { log("blend", a); }
    void mosaic(int a) override { log("mosaic", a); }
    void posterize(int a) override { log("posterize", a); }
    void sharpen(int a) override { log("sharpen", a); }
    void soften(int a) override { log("soften", a); }
    void solarize(int a) override { log("solarize", a); }
    void parabolic(int a) override { log("parabolic", a); }
    void pinch(int a) override { log("pinch", a); }
    void resample(int a, int b2) override { log("resample", a, b2); }
    void resize(int a, int b2) override { log("resize", a, b2); }
    void picResize(int a, int b2) override {
        log("picResize", a, b2);
        imageWidth = a;
        imageHeight = b2;
    }
    void twist(int a, int b2) override { log("twist", a, b2); }
    void tile(int a, int b2) override { log("tile", a, b2); }
    void noise(int a, int b2) override { log("noise", a, b2); }
    void perspective(int a, int b2) override { log("perspective", a, b2); }
    void buttonize(int a, int b2, int c) override { log("buttonize", a, b2, c); }
    void adjustHSL(int a, int b2, int c) override { log("adjustHSL", a, b2, c); }
    void colorDepth(int a, int b2, int c) override { log("colorDepth", a, b2, c); }
    void mBlur(int a, int b2, int c) override { log("mBlur", a, b2, c); }
    void ripple(int a, int b2, int c) override { log("ripple", a, b2, c); }
    void adjustRGB(int a, int b2, int c, int d) override { log("adjustRGB", a, b2, c, d); }
    void crop(int a, int b2, int c, int d) override { log("crop", a, b2, c, d); }
    void pWarp(int a, int b2, int c, int d, int e, int f, int g, int h) override {
        log("pWarp", a, b2, c, d, e, f, g, h);
    }
    void cropBorder(float s, int a) override { log("cropBorder", s, a); }
    void autoCrop(float s, std::optional<int32_t> a, std::optional<int32_t> b2) override {
        log("autoCrop", s, a, b2);
    }
    void merge(bool s, std::optional<std::string> a, std::optional<int32_t> b2, std::optional<int32_t> c,
               std::optional<int32_t> d, std::optional<int32_t> e, std::optional<int32_t> f) override {
        log("merge", s, a, b2, c, d, e, f);
    }
    void rotate(double d) override { log("rotate", d); }
    void swirl(double d) override { log("swirl", d); }
    void gamma(float v) override { log("gamma", v); }
    void replaceColors(int32_t a, int32_t b2, int32_t c) override { log("replaceColors", a, b2, c); }
    void matrix(std::span<const int16_t> k, int divisor, int intensity) override {
        std::string kernel;
        for (int16_t v : k)
            kernel += (kernel.empty() ? "" : " ") + std::to_string(v);
        log("matrix", kernel, divisor, intensity);
    }
    void separate(int model) override { log("separate", model); }
    int32_t separatedPlane(int index) override {
        log("separatedPlane", index);
        return 100 + index;
    }
    int32_t imageHandle() const override { return m_handle; }
    void setImageHandle(int32_t h) override {
        log("setImageHandle", h);
        m_handle = h;
    }

    // ---- Drawing ----
    void drawText(int x, int y, const std::string& t, std::optional<int32_t> c) override {
        log("drawText", x, y, t, c);
    }
    void drawLine(int x1, int y1, int x2, int y2, std::optional<int32_t> c, std::optional<bool> box,
                  std::optional<bool> fill) override {
        log("drawLine", x1, y1, x2, y2, c, box, fill);
    }
    void drawCircle(int x, int y, int r, std::optional<int32_t> c, std::optional<double> a) override {
        log("drawCircle", x, y, r, c, a);
    }
    void drawArc(int a, int b2, int c, int dd, int e, int ff, std::optional<int32_t> col) override {
        log("drawArc", a, b2, c, dd, e, ff, col);
    }
    void drawPie(int a, int b2, int c, int dd, int e, int ff, std::optional<int32_t> col) override {
        log("drawPie", a, b2, c, dd, e, ff, col);
    }
    void drawRoundRect(int a, int b2, int c, int dd, int e, int ff, std::optional<int32_t> col) override {
        log("drawRoundRect", a, b2, c, dd, e, ff, col);
    }
    void drawCurve(int a, int b2, int c, int dd, int e, int ff, int g, int h,
                   std::optional<int32_t> col) override {
        log("drawCurve", a, b2, c, dd, e, ff, g, h, col);
    }
    void drawPolygon(int x1, int y1, int x2, int y2, std::optional<int> x3, std::optional<int> y3,
                     std::optional<int> x4, std::optional<int> y4, std::optional<int> x5,
                     std::optional<int> y5, std::optional<int> x6, std::optional<int> y6,
                     std::optional<int32_t> c) override {
        log("drawPolygon", x1, y1, x2, y2, x3, y3, x4, y4, x5, y5, x6, y6, c);
    }
    void captureWindow(int32_t h) override {
        log("captureWindow", h);
        if (capture) capture(h);
    }

    FileWriter writer;
    ClipboardPort* clipboard = nullptr;
    WindowCapture capture;
    std::vector<uint8_t> savedBytes{1, 2, 3};
    int64_t fileBytes = 1234;
    bool init[3] = {false, false, false};

private:
    static void put(std::ostream& o, int v) { o << v; }
    static void put(std::ostream& o, bool v) { o << (v ? "true" : "false"); }
    static void put(std::ostream& o, float v) { o << v << 'f'; }
    static void put(std::ostream& o, double v) { o << v << 'd'; }
    static void put(std::ostream& o, const std::string& v) { o << '"' << v << '"'; }
    template <class T> static void put(std::ostream& o, const std::optional<T>& v) {
        if (v)
            put(o, *v);
        else
            o << '-';
    }

    std::string m_fileName;
    LoadOptions m_load;
    SaveOptions m_save;
    int64_t m_pixelLimit = 200'000'000, m_window = 0;
    int64_t m_memoryBudget = int64_t(2) << 30;
    ProcessingArea m_area;
    PrinterValues m_printer;
    DrawAttributes m_draw;
    TextFont m_font;
    int32_t m_back = 0xFFFFFF, m_handle = 1;
};

} // namespace qv::effects::test
