// The direct JPEG paths against GraphicsMagick's: facts read from the markers, and the 8-bit decode,
// resize and orientation of a first downscale, which must agree with GM's within the stated tolerance.
#include "enginetestutil.h"

#include "imaging/codecs/resize8.h"
#include "imaging/jpegreader.h"
#include "imaging/jpegwriter.h"

#include <array>
#include <cmath>
#include <functional>
#include <iostream>

namespace qv::imaging::test {
namespace {

namespace fs = std::filesystem;

// The tolerance of the direct path: no sample more than this many levels from GM's result, and on
// average within this many levels. (Measured on the camera photos: at most 4 levels at a handful of
// pixels of one photo, 1 elsewhere, means below 0.001: float against GM's double arithmetic.)
constexpr int kMaxLevels = 4;
constexpr double kMeanLevels = 0.01;

// A photo-like fixture: smooth ramps with fine texture, stored turned (EXIF orientation) when asked.
std::vector<uint8_t> fixtureJpeg(int w, int h, int orientation, bool grey, bool progressive) {
    const Rgba8Image img = textured(w, h);
    std::vector<uint8_t> samples;
    for (size_t i = 0; i < img.pixels.size(); i += 4) {
        if (grey)
            samples.push_back(uint8_t((img.pixels[i] * 3 + img.pixels[i + 1] * 6 + img.pixels[i + 2]) / 10));
        else
            samples.insert(samples.end(), {img.pixels[i], img.pixels[i + 1], img.pixels[i + 2]});
    }
    const std::vector<uint8_t> exif = orientationExif(orientation);
    JpegWriteOptions o;
    o.lumQuality = o.chromQuality = 90;
    o.progressive = progressive;
    o.exif = exif;
    return encodeJpeg(samples, w, h, grey ? 1 : 3, o);
}

struct Outcome {
    Rgba8Image pixels;
    int bpp = 0;
    std::vector<uint8_t> saved; // the result saved as JPEG
};

Outcome shrink(const std::string& path, bool direct, int w, int h, const TempDir& dir, bool lanczos) {
    MagickEngine e;
    e.setDirectJpeg(direct);
    e.setUndoKept(false);
    e.setInitSetting(InitSetting::DeferredDecode, true);
    e.load(path);
    lanczos ? e.picResize(w, h) : e.resize(w, h);
    Outcome out{e.exportRgba8(), e.facts().bitsPerPixel, {}};
    const std::string saved = dir.file(direct ? "direct.jpg" : "gm.jpg");
    setField<&SaveOptions::fileName>(e, saved);
    setField<&SaveOptions::fileType>(e, FormatJpeg);
    e.saveFile();
    out.saved = readBytes(saved);
    return out;
}

// The APPn and COM segments of a JPEG file, in order (the metadata a save wrote).
std::vector<std::vector<uint8_t>> metadataSegments(const std::vector<uint8_t>& b) {
    std::vector<std::vector<uint8_t>> segments;
    size_t i = 2;
    while (i + 4 <= b.size() && b[i] == 0xFF && b[i + 1] != 0xDA) {
        const size_t len = size_t(b[i + 2]) << 8 | b[i + 3];
        if ((b[i + 1] >= 0xE1 && b[i + 1] <= 0xEF) || b[i + 1] == 0xFE)
            segments.emplace_back(b.begin() + long(i), b.begin() + long(std::min(b.size(), i + 2 + len)));
        i += 2 + len;
    }
    return segments;
}

// PICResize (Lanczos) or Resize (triangle) on both paths.
void expectAgreement(const std::string& path, int w, int h, bool lanczos = true) {
    SCOPED_TRACE(path);
    SCOPED_TRACE(lanczos ? "Lanczos" : "triangle");
    TempDir dir;
    const Outcome gm = shrink(path, false, w, h, dir, lanczos);
    const Outcome direct = shrink(path, true, w, h, dir, lanczos);
    ASSERT_EQ(direct.pixels.width, gm.pixels.width);
    ASSERT_EQ(direct.pixels.height, gm.pixels.height);
    EXPECT_LE(maxDifference(direct.pixels, gm.pixels), kMaxLevels);
    double sum = 0;
    for (size_t i = 0; i < gm.pixels.pixels.size(); ++i)
        sum += std::abs(int(direct.pixels.pixels[i]) - int(gm.pixels.pixels[i]));
    EXPECT_LE(sum / double(gm.pixels.pixels.size()), kMeanLevels);
    EXPECT_EQ(direct.bpp, gm.bpp);
    EXPECT_EQ(metadataSegments(direct.saved), metadataSegments(gm.saved));
}

TEST(DirectJpeg, FactsFromTheMarkersMatchGraphicsMagicks) {
    TempDir dir;
    std::vector<std::string> files;
    struct Fixture {
        const char* name;
        int orientation;
        bool grey, progressive;
    } fixtures[] = {{"plain.jpg", 1, false, false},
                    {"turned.jpg", 6, false, true},
                    {"grey.jpg", 8, true, false},
                    {"mirrored.jpg", 2, false, true}};
    for (const auto& f : fixtures) {
        writeBytes(dir.file(f.name), fixtureJpeg(90, 60, f.orientation, f.grey, f.progressive));
        files.push_back(dir.file(f.name));
    }
    // A progressive file whose last Huffman table is bogus: GM's header read decodes every scan and
    // fails, so the marker walk must send it there too (the load reports it, not a later operation).
    auto bogus = fixtureJpeg(90, 60, 1, false, true);
    for (size_t i = bogus.size() - 4; i > 2; --i)
        if (bogus[i] == 0xFF && bogus[i + 1] == 0xC4) {
            bogus[i + 5] = 3; // three codes of one bit cannot exist
            break;
        }
    writeBytes(dir.file("bogus-table.jpg"), bogus);
    files.push_back(dir.file("bogus-table.jpg"));
    for (const char* sub : {"/corpus/valid/jpg", "/photos", "/corpus/bad"})
        if (fs::is_directory(kShared + sub))
            for (const auto& entry : fs::directory_iterator(kShared + sub))
                if (entry.path().extension() == ".jpg" || entry.path().extension() == ".jpeg")
                    files.push_back(entry.path().string());
    for (const auto& file : files) {
        SCOPED_TRACE(file);
        for (const bool autoOrient : {true, false}) {
            MagickEngine marker, gm;
            gm.setDirectJpeg(false);
            std::string markerError, gmError;
            for (auto* e : {&marker, &gm}) {
                // Decoding at once: a damaged body is reported by the load, in GM's words either way.
                e->setInitSetting(InitSetting::DeferredDecode, autoOrient);
                e->setInitSetting(InitSetting::AutoOrient, autoOrient);
                try {
                    e->load(file);
                } catch (const ImagingError& err) {
                    (e == &gm ? gmError : markerError) = std::to_string(err.vbNumber()) + " " + err.what();
                }
            }
            EXPECT_EQ(markerError, gmError);
            EXPECT_EQ(marker.facts().width, gm.facts().width);
            EXPECT_EQ(marker.facts().height, gm.facts().height);
            EXPECT_EQ(marker.facts().bitsPerPixel, gm.facts().bitsPerPixel);
            EXPECT_EQ(marker.facts().format, gm.facts().format);
        }
    }
    // A damaged header or later table is left to GM, whose words the user reads.
    EXPECT_FALSE(readJpegFacts(std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xC0, 0, 3}));
    EXPECT_FALSE(readJpegFacts(bogus));
    try {
        MagickEngine e;
        e.setInitSetting(InitSetting::DeferredDecode, true);
        e.load(dir.file("bogus-table.jpg"));
        ADD_FAILURE() << "no error at the load";
    } catch (const ImagingError& err) {
        EXPECT_EQ(err.vbNumber(), 321);
    }
}

TEST(DirectJpeg, DownscaleAgreesWithGraphicsMagickWithinTheTolerance) {
    TempDir dir;
    struct Fixture {
        const char* name;
        int orientation;
        bool grey, progressive;
        int w, h;
    } fixtures[] = {{"plain.jpg", 1, false, false, 120, 80},     {"turned.jpg", 6, false, true, 70, 100},
                    {"grey.jpg", 8, true, false, 50, 77},        {"mirrored.jpg", 2, false, true, 101, 67},
                    {"transposed.jpg", 5, false, false, 60, 90}, {"flipped.jpg", 7, false, false, 45, 75}};
    for (const auto& f : fixtures) {
        writeBytes(dir.file(f.name), fixtureJpeg(320, 200, f.orientation, f.grey, f.progressive));
        expectAgreement(dir.file(f.name), f.w, f.h);
        expectAgreement(dir.file(f.name), f.w, f.h, false);
    }
    const std::string photos = kShared + "/photos";
    if (!fs::is_directory(photos)) GTEST_SKIP() << "shared photos not present: " << photos;
    for (const auto& entry : fs::directory_iterator(photos))
        if (entry.path().extension() == ".jpg") {
            MagickEngine probe;
            probe.setInitSetting(InitSetting::DeferredDecode, true);
            probe.load(entry.path().string());
            // Fit into 800 x 600 as ResizeAspect does.
            const double k = std::min(800.0 / probe.facts().width, 600.0 / probe.facts().height);
            expectAgreement(entry.path().string(), int(std::lround(probe.facts().width * k)),
                            int(std::lround(probe.facts().height * k)));
            expectAgreement(entry.path().string(), 160, 120, false);
        }
}

TEST(DirectJpeg, DirectPathStandsAsideWhereItDoesNotApply) {
    TempDir dir;
    writeBytes(dir.file("a.jpg"), fixtureJpeg(320, 200, 1, false, false));
    // Undo kept: the GM path runs, and Undo gives back the decoded photo as before.
    MagickEngine e;
    e.setInitSetting(InitSetting::DeferredDecode, true);
    e.load(dir.file("a.jpg"));
    e.picResize(100, 60);
    e.undo();
    EXPECT_GT(e.facts().width, 100);
    // Without Undo nothing is kept for it.
    e.setUndoKept(false);
    e.load(dir.file("a.jpg"));
    e.picResize(100, 60);
    e.undo();
    EXPECT_EQ(e.facts().width, 100);
    // A truncated body: libjpeg's warning sends the work to GM, which reports the damage.
    auto cut = readBytes(dir.file("a.jpg"));
    cut.resize(cut.size() / 2);
    writeBytes(dir.file("cut.jpg"), cut);
    e.load(dir.file("cut.jpg"));
    EXPECT_THROW(e.picResize(100, 60), ImagingError);
}

// The tolerance of a crop followed by a downscale against the photo decoded in full, cropped and
// resized by GM: the reduced DCT decode (block averages) stands in for the first part of the filter.
// Measured on the camera photos: at most 18 levels at single pixels of fine detail, means 0.1-0.62
// (square 160 x 160 thumbnails, triangle filter); the fixtures within 4 levels, means up to 1.15
// (texture at the pixel scale, decoded at half scale: GM's own reduced decode differs as much).
constexpr int kCropMaxLevels = 24;
constexpr double kCropMeanLevels = 1.25;

// The same steps on two engines, one on the direct path and one decoding in full (GM's).
struct CropRun {
    MagickEngine direct, gm;
    explicit CropRun(const std::string& path) {
        gm.setDirectJpeg(false);
        for (auto* e : {&direct, &gm}) {
            e->setUndoKept(false);
            e->setInitSetting(InitSetting::DeferredDecode, true);
            e->load(path);
        }
    }
    template <typename F> void both(F step) {
        step(direct);
        step(gm);
        // The facts a script reads between the calls are the same whether the crop is done yet or not.
        EXPECT_EQ(direct.facts().width, gm.facts().width);
        EXPECT_EQ(direct.facts().height, gm.facts().height);
        EXPECT_EQ(direct.facts().bitsPerPixel, gm.facts().bitsPerPixel);
        EXPECT_EQ(direct.lastError(), gm.lastError());
        EXPECT_EQ(direct.facts().format, gm.facts().format);
    }
};

struct Levels {
    int max = 0;
    double mean = 0;
};

Levels compare(const Rgba8Image& a, const Rgba8Image& b) {
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    if (a.pixels.size() != b.pixels.size()) return {255, 255};
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
    return {maxDifference(a, b), sum / double(a.pixels.size())};
}

// Crops (twice when asked) and shrinks with Resize (triangle) or PICResize (Lanczos); the direct result
// must lie within the tolerance of the full decode's, and the saved metadata must be the same.
Levels cropAndShrink(const std::string& path, std::array<int, 4> crop, bool twice, int w, int h,
                     bool lanczos) {
    SCOPED_TRACE(path);
    CropRun run(path);
    run.both([&](MagickEngine& e) { e.crop(crop[0], crop[1], crop[2], crop[3]); });
    if (twice) run.both([&](MagickEngine& e) { e.crop(3, 2, e.facts().width - 5, e.facts().height - 4); });
    run.both([&](MagickEngine& e) { lanczos ? e.picResize(w, h) : e.resize(w, h); });
    const Levels l = compare(run.direct.exportRgba8(), run.gm.exportRgba8());
    EXPECT_LE(l.max, kCropMaxLevels);
    EXPECT_LE(l.mean, kCropMeanLevels);
    TempDir dir;
    std::vector<std::vector<std::vector<uint8_t>>> saved;
    for (auto* e : {&run.direct, &run.gm}) {
        setField<&SaveOptions::fileName>(*e, dir.file(e == &run.gm ? "gm.jpg" : "direct.jpg"));
        setField<&SaveOptions::fileType>(*e, FormatJpeg);
        e->saveFile();
        saved.push_back(metadataSegments(readBytes(dir.file(e == &run.gm ? "gm.jpg" : "direct.jpg"))));
    }
    EXPECT_EQ(saved[0], saved[1]);
    return l;
}

TEST(DirectJpeg, CropThenShrinkAgreesWithAFullDecodeWithinTheTolerance) {
    TempDir dir;
    struct Fixture {
        const char* name;
        int orientation;
        bool grey, progressive;
    } fixtures[] = {{"plain.jpg", 1, false, false},      {"mirrored.jpg", 2, false, true},
                    {"upside.jpg", 3, false, false},     {"flipped.jpg", 4, true, false},
                    {"transposed.jpg", 5, false, false}, {"turned.jpg", 6, false, true},
                    {"transverse.jpg", 7, false, false}, {"left.jpg", 8, true, false}};
    for (const auto& f : fixtures) {
        SCOPED_TRACE(f.orientation);
        writeBytes(dir.file(f.name), fixtureJpeg(640, 400, f.orientation, f.grey, f.progressive));
        const bool turned = f.orientation >= 5;
        const int side = turned ? 640 : 400;
        // An off-centre box cut by the edge, a centred square, and a crop of a crop.
        cropAndShrink(dir.file(f.name), {37, -10, 301, 250}, false, 60, 47, true);
        cropAndShrink(dir.file(f.name), {(turned ? 400 : 640 - side) / 2 - 1, 0, side, side}, false, 40, 40,
                      false);
        cropAndShrink(dir.file(f.name), {11, 13, 200, 190}, true, 30, 35, f.orientation % 2 == 0);
    }
    const std::string photos = kShared + "/photos";
    if (!fs::is_directory(photos)) GTEST_SKIP() << "shared photos not present: " << photos;
    Levels worst;
    for (const auto& entry : fs::directory_iterator(photos))
        if (entry.path().extension() == ".jpg") {
            MagickEngine probe;
            probe.setInitSetting(InitSetting::DeferredDecode, true);
            probe.load(entry.path().string());
            const int w = probe.facts().width, h = probe.facts().height, side = std::min(w, h);
            // The square thumbnail of the sample script, and a fit of a corner.
            for (const auto& l :
                 {cropAndShrink(entry.path().string(), {(w - side) / 2, (h - side) / 2, side, side}, false,
                                160, 160, false),
                  cropAndShrink(entry.path().string(), {w / 3, h / 4, w / 2, h / 2}, false, 400,
                                300 * h / w * 4 / 3, true)}) {
                worst.max = std::max(worst.max, l.max);
                worst.mean = std::max(worst.mean, l.mean);
            }
        }
    std::cout << "crop then shrink on the photos: at most " << worst.max << " levels, mean at most "
              << worst.mean << "\n";
}

TEST(DirectJpeg, ResampleShrinksLikeGraphicsMagickWithinTheTolerance) {
    TempDir dir;
    auto dense = fixtureJpeg(480, 320, 6, false, false);
    // JFIF density 300 per inch (units at 13, densities at 14 and 16).
    ASSERT_EQ(std::string(dense.begin() + 6, dense.begin() + 10), "JFIF");
    dense[13] = 1;
    dense[14] = 1, dense[15] = 44, dense[16] = 1, dense[17] = 44;
    writeBytes(dir.file("dense.jpg"), dense);
    writeBytes(dir.file("plain.jpg"), fixtureJpeg(480, 320, 1, false, false));
    struct Case {
        const char* file;
        bool crop;
        int dpi;
    } cases[] = {{"dense.jpg", false, 75},
                 {"dense.jpg", true, 100},
                 {"plain.jpg", false, 24},
                 {"plain.jpg", true, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.dpi));
        CropRun run(dir.file(c.file));
        if (c.crop) run.both([](MagickEngine& e) { e.crop(20, 30, 200, 150); });
        run.both([&](MagickEngine& e) { e.resample(c.dpi, c.dpi); });
        const Levels l = compare(run.direct.exportRgba8(), run.gm.exportRgba8());
        EXPECT_LE(l.max, kCropMaxLevels);
        EXPECT_LE(l.mean, kCropMeanLevels);
    }
}

TEST(DirectJpeg, CropBeforeAnotherOperationDecodesInFull) {
    TempDir dir;
    writeBytes(dir.file("a.jpg"), fixtureJpeg(320, 200, 6, false, false));
    struct Next {
        const char* name;
        std::function<void(MagickEngine&)> step;
    } nexts[] = {
        {"Negate", [](MagickEngine& e) { e.negate(); }},
        {"mild shrink",
         [](MagickEngine& e) { e.picResize(e.facts().width * 2 / 3, e.facts().height * 2 / 3); }},
        {"enlargement", [](MagickEngine& e) { e.resize(e.facts().width * 2, e.facts().height * 2); }},
        {"save only", [](MagickEngine&) {}}};
    for (const auto& next : nexts) {
        SCOPED_TRACE(next.name);
        CropRun run(dir.file("a.jpg"));
        run.both([](MagickEngine& e) { e.crop(15, 20, 150, 90); });
        run.both(next.step);
        // Decoded in full, then cropped: the same pixels as the crop done at once.
        EXPECT_EQ(maxDifference(run.direct.exportRgba8(), run.gm.exportRgba8()), 0);
    }
    // A crop outside the image is refused as before, and the undecoded photo stays as it was.
    CropRun run(dir.file("a.jpg"));
    for (auto* e : {&run.direct, &run.gm})
        EXPECT_THROW(e->crop(500, 10, 20, 20), ImagingError);
    run.both([](MagickEngine&) {});
    EXPECT_EQ(run.direct.facts().width, 200);
    // Undo kept: the crop is done at once, and Undo gives back the whole photo.
    MagickEngine e;
    e.setInitSetting(InitSetting::DeferredDecode, true);
    e.load(dir.file("a.jpg"));
    e.crop(0, 0, 50, 50);
    e.resize(10, 10);
    e.undo();
    EXPECT_EQ(e.facts().width, 50);
}

// On GM's path a photo stored turned is resized as stored and the small result turned upright, unless an
// Undo copy of the upright photo is kept (then it is turned first, as before): the two agree within the
// tolerance of the resize's rounding, with the same size, facts and metadata.
TEST(DirectJpeg, TurningAfterTheDownscaleAgreesWithTurningBefore) {
    TempDir dir;
    // Shrinks by less than half (GM decodes in full) or, with the direct path off, to a quarter
    // (GM decodes at a reduced scale); with Lanczos and with the triangle filter.
    const struct {
        int orientation, w, h;
        bool lanczos;
    } cases[] = {{6, 150, 230, true}, {8, 61, 83, false}, {3, 230, 150, true}, {5, 140, 200, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        writeBytes(dir.file("t.jpg"), fixtureJpeg(320, 200, c.orientation, false, false));
        Outcome results[2];
        for (const bool undo : {false, true}) {
            MagickEngine e;
            e.setDirectJpeg(false);
            e.setUndoKept(undo);
            e.setInitSetting(InitSetting::DeferredDecode, true);
            e.load(dir.file("t.jpg"));
            c.lanczos ? e.picResize(c.w, c.h) : e.resize(c.w, c.h);
            Outcome& out = results[undo];
            out = {e.exportRgba8(), e.facts().bitsPerPixel, {}};
            setField<&SaveOptions::fileName>(e, dir.file("t-out.jpg"));
            setField<&SaveOptions::fileType>(e, FormatJpeg);
            e.saveFile();
            out.saved = readBytes(dir.file("t-out.jpg"));
        }
        ASSERT_EQ(results[0].pixels.width, c.w);
        ASSERT_EQ(results[0].pixels.height, c.h);
        ASSERT_EQ(results[1].pixels.width, c.w);
        EXPECT_LE(maxDifference(results[0].pixels, results[1].pixels), kMaxLevels);
        EXPECT_EQ(results[0].bpp, results[1].bpp);
        EXPECT_EQ(metadataSegments(results[0].saved), metadataSegments(results[1].saved));
    }
}

TEST(DirectJpeg, OrientationsMoveThePixelsAsGraphicsMagickTurnsThem) {
    // 3 x 2 with distinct values; each orientation's first row as the turned image shows it.
    const codecs::Image8 src{3, 2, 1, {1, 2, 3, 4, 5, 6}};
    const struct {
        int orientation;
        std::vector<uint8_t> pixels;
    } cases[] = {{1, {1, 2, 3, 4, 5, 6}}, {2, {3, 2, 1, 6, 5, 4}}, {3, {6, 5, 4, 3, 2, 1}},
                 {4, {4, 5, 6, 1, 2, 3}}, {5, {1, 4, 2, 5, 3, 6}}, {6, {4, 1, 5, 2, 6, 3}},
                 {7, {6, 3, 5, 2, 4, 1}}, {8, {3, 6, 2, 5, 1, 4}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        EXPECT_EQ(codecs::orientImage(src, c.orientation).pixels, c.pixels);
    }
}

} // namespace
} // namespace qv::imaging::test
