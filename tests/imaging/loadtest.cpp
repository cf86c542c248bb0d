// Loading: content detection, facts at once, EXIF orientation, limits, errors, the shared corpus.
#include "enginetestutil.h"

#include "imaging/exiforientation.h"
#include "imaging/jpegwriter.h"

#include <functional>
#include <map>
#include <set>

#include "../sharedcorpus.h"

namespace qv::imaging::test {
namespace {

namespace fs = std::filesystem;

// A JPEG whose EXIF says the stored pixels must be turned by `orientation` to stand upright.
std::vector<uint8_t> jpegWithOrientation(const Rgba8Image& img, int orientation) {
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i < img.pixels.size(); i += 4)
        rgb.insert(rgb.end(), {img.pixels[i], img.pixels[i + 1], img.pixels[i + 2]});
    const std::vector<uint8_t> exif = {
        'E', 'x', 'i', 'f',  0,    0, 'M', 'M', 0, 42, 0, 0, 0,
        8,   0,   1,   0x01, 0x12, 0, 3,   0,   0, 0,  1, 0, uint8_t(orientation),
        0,   0,   0,   0,    0,    0};
    JpegWriteOptions o;
    o.lumQuality = o.chromQuality = 95;
    o.subsampling = 0;
    o.exif = exif;
    return encodeJpeg(rgb, img.width, img.height, 3, o);
}

int orientationInFile(const std::vector<uint8_t>& bytes) {
    static const uint8_t tag[] = {'E', 'x', 'i', 'f', 0, 0};
    auto it = std::search(bytes.begin(), bytes.end(), std::begin(tag), std::end(tag));
    if (it == bytes.end()) return 0;
    return exifOrientation(std::span<const uint8_t>(&*it, size_t(bytes.end() - it)));
}

TEST(Load, FactsAreReadableAtOnceAndSaveTypeFollowsTheFile) {
    QV_REQUIRE_SHARED("corpus");
    MagickEngine e;
    const std::string path = kShared + "/corpus/valid/jpg/oregon-small.jpg";
    std::vector<Rgba8Image> small;
    for (bool deferred : {false, true}) {
        e.setInitSetting(InitSetting::DeferredDecode, deferred);
        e.load(path);
        EXPECT_EQ(e.facts().width, 300);
        EXPECT_EQ(e.facts().height, 225);
        EXPECT_EQ(e.facts().bitsPerPixel, 24);
        EXPECT_EQ(e.facts().fileSize, int64_t(fs::file_size(path)));
        EXPECT_EQ(e.facts().format, FormatJpeg);
        EXPECT_EQ(e.saveOptions().fileType, FormatJpeg);
        EXPECT_EQ(e.facts().fileName, path);
        // A downscale of an undecoded JPEG still gives exactly the asked size.
        e.picResize(100, 75);
        small.push_back(e.exportRgba8());
        EXPECT_EQ(small.back().width, 100);
        EXPECT_EQ(e.facts().height, 75);
    }
    // Decoding at a reduced scale first gives nearly the same picture.
    double sum = 0;
    for (size_t i = 0; i < small[0].pixels.size(); ++i)
        sum += std::abs(small[0].pixels[i] - small[1].pixels[i]);
    EXPECT_LT(sum / double(small[0].pixels.size()), 3.0);
    e.load(kShared + "/corpus/valid/png/basn3p08.png");
    EXPECT_EQ(e.facts().format, FormatPng);
    EXPECT_EQ(e.saveOptions().fileType, FormatPng);
    EXPECT_EQ(e.facts().bitsPerPixel, 8);
}

TEST(Load, ExifOrientationTurnsThePhotoUprightAndIsSavedAsOne) {
    TempDir dir;
    // Stored 40x20 with orientation 6 (turn clockwise): upright it is 20x40.
    const Rgba8Image stored = halves(40, 20);
    writeBytes(dir.file("turned.jpg"), jpegWithOrientation(stored, 6));
    MagickEngine e;
    e.setInitSetting(InitSetting::DeferredDecode, true);
    e.load(dir.file("turned.jpg"));
    EXPECT_EQ(e.facts().width, 20);
    EXPECT_EQ(e.facts().height, 40);
    const Rgba8Image up = e.exportRgba8();
    ASSERT_EQ(up.width, 20);
    // The stored left (black) half becomes the top after a clockwise turn.
    EXPECT_LT(pixel(up, 10, 5)[0], 40);
    EXPECT_GT(pixel(up, 10, 35)[0], 215);
    setField<&SaveOptions::fileName>(e, dir.file("saved.jpg"));
    e.saveFile();
    EXPECT_EQ(orientationInFile(readBytes(dir.file("saved.jpg"))), 1);
    MagickEngine again;
    again.load(dir.file("saved.jpg"));
    EXPECT_EQ(again.facts().width, 20);
    EXPECT_EQ(again.facts().height, 40);

    MagickEngine raw;
    raw.setInitSetting(InitSetting::AutoOrient, false);
    raw.load(dir.file("turned.jpg"));
    EXPECT_EQ(raw.facts().width, 40);
}

TEST(Load, ErrorsNameTheFileAndCarryTheScriptNumber) {
    QV_REQUIRE_SHARED("corpus");
    TempDir dir;
    writeBytes(dir.file("empty.png"), {});
    writeBytes(dir.file("junk.pic"), {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    writeBytes(dir.file("junk.bmp"), {'B', 'M', 1, 2, 3});
    struct Case {
        std::string path;
        int number;
        std::string inReason;
    } cases[] = {
        {dir.file("missing.jpg"), 53, ""},   {dir.file("nofolder/a.jpg"), 76, ""},
        {dir.path().string(), 75, "folder"}, {dir.file("empty.png"), 321, "empty"},
        {dir.file("junk.pic"), 321, "PIC"},  {dir.file("junk.bmp"), 321, ""},
    };
    MagickEngine e;
    e.load(kShared + "/corpus/valid/png/basn2c08.png");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            e.load(c.path);
            ADD_FAILURE() << "no error";
        } catch (const ImagingError& err) {
            EXPECT_EQ(err.vbNumber(), c.number);
            EXPECT_EQ(err.file(), c.path);
            EXPECT_NE(std::string(err.what()).find(c.path), std::string::npos);
            EXPECT_NE(err.reason().find(c.inReason), std::string::npos) << err.reason();
            EXPECT_EQ(e.lastError(), c.number);
        }
        // The previous image stays.
        EXPECT_EQ(e.facts().width, 32);
        EXPECT_EQ(e.facts().fileName, kShared + "/corpus/valid/png/basn2c08.png");
    }
}

TEST(Load, ATruncatedJpegIsRefusedAtLoadOrAtItsFirstUseWhenDeferred) {
    QV_REQUIRE_SHARED("corpus");
    TempDir dir;
    auto bytes = readBytes(kShared + "/corpus/valid/jpg/oregon-small.jpg");
    bytes.resize(bytes.size() * 2 / 3);
    writeBytes(dir.file("cut.jpg"), bytes);
    MagickEngine e;
    try {
        e.load(dir.file("cut.jpg"));
        FAIL() << "no error";
    } catch (const ImagingError& err) {
        EXPECT_EQ(err.vbNumber(), 321);
    }
    e.setInitSetting(InitSetting::DeferredDecode, true);
    e.load(dir.file("cut.jpg"));
    EXPECT_EQ(e.facts().width, 300);
    try {
        e.negate();
        FAIL() << "no error";
    } catch (const ImagingError& err) {
        EXPECT_EQ(err.vbNumber(), 321);
        EXPECT_EQ(err.file(), dir.file("cut.jpg"));
    }
}

TEST(Load, PixelLimitRefusesLargeImages) {
    QV_REQUIRE_SHARED("corpus");
    MagickEngine e;
    e.setPixelLimit(300 * 224);
    try {
        e.load(kShared + "/corpus/valid/jpg/oregon-small.jpg");
        FAIL() << "no error";
    } catch (const ImagingError& err) {
        EXPECT_EQ(err.vbNumber(), 321);
        EXPECT_NE(err.reason().find("too large"), std::string::npos);
    }
    e.setPixelLimit(300 * 225);
    EXPECT_NO_THROW(e.load(kShared + "/corpus/valid/jpg/oregon-small.jpg"));
    // Every reader honours the limit and says so plainly: GM's, the metafile renderer's and ours.
    for (const char* file : {"wmf/drawing.wmf", "tga/200x32_la_bl_rle.tga", "ico/hopper_mask.ico",
                             "ljp/jpeg_lossless_sel1.jpg", "png/basn2c08.png"}) {
        SCOPED_TRACE(file);
        MagickEngine small;
        small.setPixelLimit(64);
        try {
            small.load(kShared + "/corpus/valid/" + file);
            ADD_FAILURE() << "no error";
        } catch (const ImagingError& err) {
            EXPECT_EQ(err.vbNumber(), 321);
            EXPECT_EQ(err.reason().rfind("the image is too large", 0), 0u) << err.reason();
        }
    }
}

// Operations that would make an image larger than the limit are refused before they allocate it, and
// the image stays as it was.
TEST(Load, PixelLimitHoldsForOperationsToo) {
    QV_REQUIRE_SHARED("corpus");
    MagickEngine e;
    e.load(kShared + "/corpus/valid/jpg/oregon-small.jpg");
    e.setPixelLimit(100'000);
    const int w = e.facts().width, h = e.facts().height;
    const std::vector<std::function<void()>> growing = {
        [&] { e.resize(400, 400); }, [&] { e.picResize(1000, 101); }, [&] { e.resample(960, 960); },
        [&] { e.rotate(45.0); }};
    for (size_t i = 0; i < growing.size(); ++i) {
        SCOPED_TRACE(i);
        try {
            growing[i]();
            ADD_FAILURE() << "no error";
        } catch (const ImagingError& err) {
            EXPECT_EQ(err.vbNumber(), 7);
            EXPECT_NE(err.reason().find("too large"), std::string::npos) << err.reason();
        }
        EXPECT_EQ(e.facts().width, w);
        EXPECT_EQ(e.facts().height, h);
    }
    EXPECT_NO_THROW(e.resize(300, 300));
}

TEST(Load, ExtensionDecidesOnlyWithoutASignature) {
    QV_REQUIRE_SHARED("corpus");
    TempDir dir;
    // A PNG named .jpg is read as PNG; a TGA is recognised by its extension.
    fs::copy_file(kShared + "/corpus/valid/png/basn2c08.png", dir.file("really-png.jpg"));
    MagickEngine e;
    e.load(dir.file("really-png.jpg"));
    EXPECT_EQ(e.facts().format, FormatPng);
    e.load(kShared + "/corpus/valid/tga/200x32_rgb_bl_rle.tga");
    EXPECT_EQ(e.facts().format, FormatTga);
    EXPECT_EQ(e.facts().width, 200);
    e.load(kShared + "/corpus/valid/dib/clipboard.dib");
    EXPECT_EQ(e.facts().format, FormatDib);
}

// Files refused although well formed, each with the reason it must give: a 12-bit JPEG (libjpeg here
// is 8-bit), a WPG with vector records only, and two metafiles GM's renderer cannot parse.
const std::map<std::string, std::string> kRefused = {
    {"monkey12.jpg", "12-bit JPEG is not supported"},
    {"WPG.wpg", "only vector drawing"},
    {"WindowsMetafile.wmf", "metafile renderer cannot handle"},
    {"wmf2svg-fulltest.wmf", "metafile renderer cannot handle"},
};

TEST(Load, ValidCorpusLoads) {
    QV_REQUIRE_SHARED("corpus");
    std::vector<std::string> refused;
    int loaded = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kShared + "/corpus/valid")) {
        if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
        SCOPED_TRACE(entry.path().string());
        MagickEngine e;
        try {
            e.load(entry.path().string());
            EXPECT_GT(e.facts().width, 0);
            EXPECT_GT(e.exportRgba8().pixels.size(), 0u);
            ++loaded;
        } catch (const ImagingError& err) {
            const auto known = kRefused.find(entry.path().filename().string());
            if (known == kRefused.end())
                refused.push_back(err.what());
            else
                EXPECT_NE(err.reason().find(known->second), std::string::npos) << err.reason();
            EXPECT_EQ(err.vbNumber(), 321);
            continue;
        }
        // The list stays honest: a file that loads is taken off it.
        EXPECT_EQ(kRefused.count(entry.path().filename().string()), 0u) << "now loads";
    }
    EXPECT_GT(loaded, 50);
    for (const auto& r : refused)
        ADD_FAILURE() << r;
}

// A 2x2 icon with one 32-bit entry: BGRA rows bottom-up, then the AND mask (bit set = transparent).
std::vector<uint8_t> icon2x2(const std::array<uint8_t, 4>& alphas, uint8_t maskTopRow) {
    std::vector<uint8_t> b = {0,  0, 1, 0, 1, 0,                                    // directory, one icon
                              2,  2, 0, 0, 1, 0, 32, 0, 64, 0, 0, 0, 22, 0, 0,  0,  // entry: 64 bytes at 22
                              40, 0, 0, 0, 2, 0, 0,  0, 4,  0, 0, 0, 1,  0, 32, 0}; // DIB header
    b.resize(22 + 40, 0);
    for (int i = 0; i < 4; ++i) // bottom row first: pixels 2, 3 then 0, 1
        b.insert(b.end(), {uint8_t(10 * i), 100, 200, alphas[size_t((i + 2) % 4)]});
    b.insert(b.end(), {0, 0, 0, 0, maskTopRow, 0, 0, 0});
    return b;
}

TEST(Load, IconAlphaComesFromItsChannelOrElseItsMask) {
    TempDir dir;
    struct Case {
        std::array<uint8_t, 4> alphas;
        uint8_t mask;
        std::array<int, 4> expected; // alpha of the pixels, top row first
    } cases[] = {
        {{255, 128, 40, 0}, 0x00, {255, 128, 40, 0}}, // the channel counts, the (empty) mask not
        {{0, 0, 0, 0}, 0x40, {255, 0, 255, 255}},     // no alpha at all: the mask decides
    };
    for (const auto& c : cases) {
        writeBytes(dir.file("a.ico"), icon2x2(c.alphas, c.mask));
        MagickEngine e;
        e.load(dir.file("a.ico"));
        EXPECT_EQ(e.facts().format, FormatIco);
        const Rgba8Image got = e.exportRgba8();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(pixel(got, i % 2, i / 2)[3], c.expected[size_t(i)]) << i;
        EXPECT_EQ(pixel(got, 0, 0)[2], 20); // blue of the first stored pixel of the top row
    }
    auto cut = icon2x2({255, 255, 255, 255}, 0);
    cut.resize(cut.size() - 12);
    writeBytes(dir.file("cut.ico"), cut);
    MagickEngine e;
    EXPECT_THROW(e.load(dir.file("cut.ico")), ImagingError);
}

TEST(Load, GreyTargaWithAlphaMatchesTheGreyOne) {
    QV_REQUIRE_SHARED("corpus");
    // The same picture stored bottom-up with alpha and top-down without: grey values agree exactly,
    // so both the row order and the grey/alpha byte order are right.
    MagickEngine withAlpha, plain;
    withAlpha.load(kShared + "/corpus/valid/tga/200x32_la_bl_rle.tga");
    plain.load(kShared + "/corpus/valid/tga/200x32_l_tl_rle.tga");
    EXPECT_EQ(withAlpha.facts().format, FormatTga);
    EXPECT_EQ(withAlpha.facts().bitsPerPixel, 16);
    const Rgba8Image a = withAlpha.exportRgba8(), g = plain.exportRgba8();
    ASSERT_EQ(a.pixels.size(), g.pixels.size());
    std::set<int> alphas;
    for (size_t i = 0; i < a.pixels.size(); i += 4) {
        EXPECT_EQ(a.pixels[i], g.pixels[i]) << "pixel " << i / 4;
        alphas.insert(a.pixels[i + 3]);
    }
    EXPECT_GT(alphas.size(), 10u);

    // Damaged bodies are refused with a reason, not read past their end.
    auto bytes = readBytes(kShared + "/corpus/valid/tga/200x32_la_bl_rle.tga");
    TempDir dir;
    for (size_t keep : {size_t(18), size_t(40), bytes.size() / 2}) {
        writeBytes(dir.file("cut.tga"), std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(keep)));
        try {
            withAlpha.load(dir.file("cut.tga"));
            ADD_FAILURE() << "no error for " << keep << " bytes";
        } catch (const ImagingError& err) {
            EXPECT_EQ(err.vbNumber(), 321);
            EXPECT_NE(err.reason().find("truncated"), std::string::npos) << err.reason();
        }
    }
}

TEST(Load, DecodedPixelsMatchReferenceValues) {
    QV_REQUIRE_SHARED("corpus");
    // Pixel (10, 10) as GraphicsMagick's command-line tool converts it to 8-bit RGB.
    struct Case {
        const char* file;
        std::array<int, 3> rgb;
    } cases[] = {
        {"jpg/pil_sample_cmyk.jpg", {1, 4, 4}},      {"tif/miniswhite-1c-1b.tiff", {255, 255, 255}},
        {"tif/palette-1c-8b.tiff", {209, 215, 202}}, {"tif/minisblack-1c-16b.tiff", {215, 215, 215}},
        {"png/basn3p08.png", {170, 170, 0}},         {"bmp/pal4.bmp", {255, 128, 255}},
        {"rle/pal4rle.rle", {255, 128, 255}},        {"gif/hopper.gif", {16, 15, 73}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        MagickEngine e;
        e.load(kShared + "/corpus/valid/" + c.file);
        const auto p = pixel(e.exportRgba8(), 10, 10);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(p[size_t(i)], c.rgb[size_t(i)], 2);
    }
}

TEST(Load, BadCorpusIsReadOrRejectedWithAnError) {
    QV_REQUIRE_SHARED("corpus");
    for (const auto& entry : fs::directory_iterator(kShared + "/corpus/bad")) {
        if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
        SCOPED_TRACE(entry.path().string());
        // Also with decoding deferred, as scripts run it: the error then comes from the first use.
        for (bool deferred : {false, true}) {
            MagickEngine e;
            e.setInitSetting(InitSetting::DeferredDecode, deferred);
            try {
                e.load(entry.path().string());
                e.picResize(16, 16);
                e.exportRgba8();
            } catch (const ImagingError& err) {
                EXPECT_EQ(err.file(), entry.path().string());
                EXPECT_FALSE(err.reason().empty());
            }
        }
    }
}

} // namespace
} // namespace qv::imaging::test
