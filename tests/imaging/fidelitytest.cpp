// Fidelity: files that other readers decode one way must decode the same way here; files we write
// must say what they hold (alpha, grey, orientation, metadata) the way other readers expect.
#include "enginetestutil.h"

#include "imaging/exiforientation.h"
#include "imaging/jpegwriter.h"

namespace qv::imaging::test {
namespace {

namespace fs = std::filesystem;

const std::string kFidelity = kShared + "/corpus/fidelity/";

bool haveFidelityCorpus() {
    return fs::is_directory(kFidelity);
}

#define REQUIRE_FIDELITY_CORPUS()                                                                            \
    if (!haveFidelityCorpus()) GTEST_SKIP() << "no fidelity corpus at " << kFidelity

struct ReadCase {
    const char* file;
    int width, height;
    // Probes: x, y and the expected RGBA there (Pillow's reading, after its EXIF transpose).
    std::vector<std::pair<std::array<int, 2>, std::array<int, 4>>> probes;
    int tolerance;
};

TEST(Fidelity, CorpusFilesReadAsOtherReadersReadThem) {
    REQUIRE_FIDELITY_CORPUS();
    const std::vector<ReadCase> cases = {
        {"rgb32.bmp", 127, 64, {{{0, 0}, {255, 0, 0, 255}}, {{63, 32}, {255, 255, 255, 255}}}, 0},
        {"rgb16.bmp", 127, 64, {{{0, 0}, {255, 0, 0, 255}}, {{63, 32}, {255, 255, 255, 255}}}, 0},
        {"tbrn2c08.png", 32, 32, {{{0, 0}, {255, 255, 255, 0}}, {{16, 16}, {158, 158, 158, 255}}}, 0},
        {"lab.tif", 10, 10, {{{0, 0}, {255, 255, 255, 255}}}, 2},
        {"first_frame_transparency.gif", 75, 50, {{{0, 0}, {255, 0, 0, 0}}, {{37, 25}, {0, 255, 0, 255}}}, 0},
        {"junk_jpeg_header.jpg", 1024, 768, {{{512, 384}, {146, 130, 117, 255}}}, 3},
        {"rgb32rle_top_right.tga", 199, 199, {{{0, 0}, {255, 255, 255, 0}}, {{99, 99}, {255, 0, 0, 249}}}, 0},
        {"g4_orientation_6.tif", 590, 88, {}, 0},
        {"hopper_orientation_6.webp",
         128,
         128,
         {{{0, 0}, {22, 20, 62, 255}}, {{127, 127}, {134, 156, 205, 255}}},
         12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        MagickEngine e;
        try {
            e.load(kFidelity + c.file);
        } catch (const ImagingError& err) {
            ADD_FAILURE() << err.reason();
            continue;
        }
        const Rgba8Image img = e.exportRgba8();
        EXPECT_EQ(img.width, c.width);
        EXPECT_EQ(img.height, c.height);
        if (img.width != c.width || img.height != c.height) continue;
        for (const auto& [at, want] : c.probes) {
            const auto got = pixel(img, at[0], at[1]);
            // The colour of a fully transparent pixel is nobody's business.
            for (int k = want[3] == 0 ? 3 : 0; k < 4; ++k)
                EXPECT_NEAR(got[size_t(k)], want[size_t(k)], c.tolerance)
                    << "channel " << k << " at " << at[0] << "," << at[1];
        }
    }
}

// A bottom-up BMP of w x h with a BITMAPINFOHEADER, `bits` 16 or 32, BI_RGB, every pixel `value`.
std::vector<uint8_t> plainBmp(int w, int h, int bits, uint32_t value) {
    const size_t stride = (size_t(w) * size_t(bits / 8) + 3) & ~size_t(3);
    std::vector<uint8_t> b = {'B', 'M'};
    auto le = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    le(uint32_t(54 + stride * size_t(h)), 4);
    le(0, 4);
    le(54, 4);
    le(40, 4);
    le(uint32_t(w), 4);
    le(uint32_t(h), 4);
    le(1, 2);
    le(uint32_t(bits), 2);
    le(0, 4);
    le(uint32_t(stride * size_t(h)), 4);
    le(2835, 4);
    le(2835, 4);
    le(0, 4);
    le(0, 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            le(value, bits / 8);
        for (size_t pad = size_t(w) * size_t(bits / 8); pad < stride; ++pad)
            b.push_back(0);
    }
    return b;
}

TEST(Fidelity, DirectColourBmpsReadAtFullRangeAndOpaqueWithoutAnAlphaMask) {
    TempDir dir;
    struct Case {
        int bits;
        uint32_t value;
        std::array<int, 4> want;
    };
    const Case cases[] = {
        {32, 0x00FFFFFF, {255, 255, 255, 255}},     // fourth bytes all zero: padding, opaque
        {32, 0x80102030, {0x10, 0x20, 0x30, 0x80}}, // fourth bytes hold something: alpha
        {16, 0x7FFF, {255, 255, 255, 255}},         // 5-5-5 white
        {16, 0x4210, {132, 132, 132, 255}},         // 5-5-5 mid grey: 16 of 31
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        writeBytes(dir.file("d.bmp"), plainBmp(5, 3, c.bits, c.value));
        MagickEngine e;
        e.load(dir.file("d.bmp"));
        EXPECT_EQ(pixel(e.exportRgba8(), 2, 1), c.want);
    }
}

// A two-frame animated WebP (8 x 6, red then blue) as Pillow writes it.
const std::vector<uint8_t> kAnimatedWebp = {
    0x52, 0x49, 0x46, 0x46, 0x84, 0x00, 0x00, 0x00, 0x57, 0x45, 0x42, 0x50, 0x56, 0x50, 0x38, 0x58,
    0x0a, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x05, 0x00, 0x00, 0x41, 0x4e,
    0x49, 0x4d, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x41, 0x4e, 0x4d, 0x46,
    0x28, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x05, 0x00, 0x00,
    0x64, 0x00, 0x00, 0x02, 0x56, 0x50, 0x38, 0x4c, 0x0f, 0x00, 0x00, 0x00, 0x2f, 0x07, 0x40, 0x01,
    0x00, 0x07, 0x10, 0xfd, 0x8f, 0xfe, 0x07, 0x22, 0xa2, 0xff, 0x01, 0x00, 0x41, 0x4e, 0x4d, 0x46,
    0x28, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x05, 0x00, 0x00,
    0x64, 0x00, 0x00, 0x00, 0x56, 0x50, 0x38, 0x4c, 0x0f, 0x00, 0x00, 0x00, 0x2f, 0x07, 0x40, 0x01,
    0x00, 0x07, 0x10, 0xd1, 0xff, 0xfe, 0x07, 0x22, 0xa2, 0xff, 0x01, 0x00};

TEST(Fidelity, DecoderWarningsAndAnimationsStillLoad) {
    TempDir dir;
    writeBytes(dir.file("anim.webp"), kAnimatedWebp);
    MagickEngine e;
    e.load(dir.file("anim.webp"));
    EXPECT_EQ(pixel(e.exportRgba8(), 4, 3), (std::array<int, 4>{255, 0, 0, 255}));
    setField<&LoadOptions::page>(e, 1);
    e.load(dir.file("anim.webp"));
    EXPECT_EQ(pixel(e.exportRgba8(), 4, 3), (std::array<int, 4>{0, 0, 255, 255}));
    setField<&LoadOptions::page>(e, 0);
    // A JPEG with extraneous bytes before a marker: libjpeg warns and decodes it, so do we.
    std::vector<uint8_t> rgb(7 * 5 * 3, 128);
    std::vector<uint8_t> jpeg = encodeJpeg(rgb, 7, 5, 3, JpegWriteOptions{});
    const uint8_t dqt[] = {0xFF, 0xDB};
    jpeg.insert(std::search(jpeg.begin(), jpeg.end(), std::begin(dqt), std::end(dqt)), {0, 0, 0, 0, 0});
    writeBytes(dir.file("junk.jpg"), jpeg);
    ASSERT_NO_THROW(e.load(dir.file("junk.jpg")));
    EXPECT_NEAR(pixel(e.exportRgba8(), 3, 2)[0], 128, 2);
    // A PNG whose chunk checksums are wrong loads, as libpng's own tools read it.
    e.importRgba8(gradient(7, 5));
    setField<&SaveOptions::fileType>(e, FormatPng);
    setField<&SaveOptions::fileName>(e, dir.file("good.png"));
    e.saveFile();
    auto png = readBytes(dir.file("good.png"));
    for (const char* chunk : {"IHDR", "IDAT"}) {
        const auto at = std::search(png.begin(), png.end(), chunk, chunk + 4) - png.begin();
        const size_t len = size_t(png[size_t(at) - 4]) << 24 | size_t(png[size_t(at) - 3]) << 16 |
                           size_t(png[size_t(at) - 2]) << 8 | png[size_t(at) - 1];
        png[size_t(at) + 4 + len] ^= 0x5A;
    }
    writeBytes(dir.file("badcrc.png"), png);
    MagickEngine bad;
    ASSERT_NO_THROW(bad.load(dir.file("badcrc.png")));
    EXPECT_EQ(maxDifference(bad.exportRgba8(), gradient(7, 5)), 0);
}

// ---- Writing ----

std::vector<uint8_t> saved(MagickEngine& e, const TempDir& dir, int type, const std::string& name) {
    setField<&SaveOptions::fileType>(e, type);
    setField<&SaveOptions::fileName>(e, dir.file(name));
    e.saveFile();
    return readBytes(dir.file(name));
}

bool contains(const std::vector<uint8_t>& bytes, std::string_view text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// Value of a SHORT or LONG tag in the first directory of a TIFF file, or -1.
long tiffTagOf(const std::vector<uint8_t>& b, uint16_t tag) {
    if (b.size() < 8) return -1;
    const bool big = b[0] == 'M';
    auto u16 = [&](size_t at) { return big ? b[at] << 8 | b[at + 1] : b[at + 1] << 8 | b[at]; };
    auto u32 = [&](size_t at) {
        return big ? uint32_t(u16(at)) << 16 | uint32_t(u16(at + 2))
                   : uint32_t(u16(at + 2)) << 16 | uint32_t(u16(at));
    };
    const size_t ifd = u32(4);
    for (int i = 0; i < u16(ifd); ++i) {
        const size_t e = ifd + 2 + size_t(i) * 12;
        if (u16(e) == tag) return u16(e + 2) == 3 ? u16(e + 8) : long(u32(e + 8));
    }
    return -1;
}

// A JPEG whose EXIF names the camera and the orientation, with an XMP packet.
std::vector<uint8_t> photoWithMetadata(const Rgba8Image& img, int orientation) {
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i < img.pixels.size(); i += 4)
        rgb.insert(rgb.end(), {img.pixels[i], img.pixels[i + 1], img.pixels[i + 2]});
    // IFD0: Make "Cam", Orientation.
    const std::vector<uint8_t> exif = {
        'E', 'x', 'i', 'f', 0, 0,   'M', 'M', 0, 42,   0,    0, 0, 8, 0, 2, 0x01, 0x0F, 0,
        2,   0,   0,   0,   4, 'C', 'a', 'm', 0, 0x01, 0x12, 0, 3, 0, 0, 0, 1,    0,    uint8_t(orientation),
        0,   0,   0,   0,   0, 0};
    static const std::string xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">oracle</x:xmpmeta>";
    JpegWriteOptions o;
    o.lumQuality = o.chromQuality = 98;
    o.subsampling = 0;
    o.exif = exif;
    o.xmp = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(xmp.data()), xmp.size());
    return encodeJpeg(rgb, img.width, img.height, 3, o);
}

Rgba8Image alphaRamp(int w, int h) {
    Rgba8Image img = gradient(w, h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            img.pixels[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] = uint8_t(x * 255 / (w - 1));
    return img;
}

TEST(Fidelity, TurnedPhotosSayOrientationOneInEveryTypeThatCarriesIt) {
    TempDir dir;
    writeBytes(dir.file("o6.jpg"), photoWithMetadata(gradient(9, 5), 6));
    MagickEngine e;
    e.load(dir.file("o6.jpg"));
    ASSERT_EQ(e.facts().width, 5);
    const Rgba8Image upright = e.exportRgba8();
    for (const int type : {FormatTiff, FormatPng, FormatWebp, FormatJxl, FormatJpeg}) {
        SCOPED_TRACE(type);
        const auto bytes = saved(e, dir, type, "out" + std::to_string(type));
        if (type == FormatTiff) {
            EXPECT_EQ(tiffTagOf(bytes, 0x0112), 1);
        }
        MagickEngine again;
        again.load(dir.file("out" + std::to_string(type)));
        EXPECT_LE(maxDifference(again.exportRgba8(), upright),
                  type == FormatTiff || type == FormatPng ? 0 : 40);
    }
    // Without turning, PNG and WebP keep Orientation 6 in their EXIF, JPEG XL in its codestream, and
    // reading turns them.
    MagickEngine asStored;
    asStored.setInitSetting(InitSetting::AutoOrient, false);
    asStored.load(dir.file("o6.jpg"));
    ASSERT_EQ(asStored.facts().width, 9);
    setField<&SaveOptions::jpgLumFactor>(asStored, 100); // lossless WebP and JPEG XL
    for (const int type : {FormatPng, FormatWebp, FormatJxl}) {
        SCOPED_TRACE(type);
        saved(asStored, dir, type, "stored" + std::to_string(type));
        MagickEngine again;
        again.load(dir.file("stored" + std::to_string(type)));
        EXPECT_EQ(again.facts().width, 5);
        EXPECT_LE(maxDifference(again.exportRgba8(), upright), 40);
    }
}

TEST(Fidelity, WrittenFilesSayWhatTheyHoldAsOtherReadersExpect) {
    TempDir dir;
    MagickEngine e;
    // JPEG XL and WebP with alpha; their lossy quality follows the JPEG setting.
    e.importRgba8(alphaRamp(17, 9));
    for (const int type : {FormatJxl, FormatWebp}) {
        SCOPED_TRACE(type);
        saved(e, dir, type, "a");
        MagickEngine again;
        again.load(dir.file("a"));
        const Rgba8Image got = again.exportRgba8(), want = e.exportRgba8();
        for (int y = 0; y < 9; ++y) {
            EXPECT_NEAR(pixel(got, 16, y)[0], pixel(want, 16, y)[0], 24); // colour where opaque
            for (int x = 0; x < 17; ++x)
                EXPECT_NEAR(pixel(got, x, y)[3], pixel(want, x, y)[3], 8);
        }
    }
    e.importRgba8(textured(64, 48));
    setField<&SaveOptions::jpgLumFactor>(e, 95);
    const size_t fine = saved(e, dir, FormatWebp, "q.webp").size();
    setField<&SaveOptions::jpgLumFactor>(e, 20);
    EXPECT_LT(saved(e, dir, FormatWebp, "q.webp").size(), fine);
    setField<&SaveOptions::jpgLumFactor>(e, 90);

    // TIFF: alpha as unassociated alpha, grey as MinIsBlack (16-bit grey stays 16-bit).
    e.importRgba8(alphaRamp(17, 9));
    EXPECT_EQ(tiffTagOf(saved(e, dir, FormatTiff, "a.tif"), 338), 2);
    if (fs::is_directory(kShared + "/corpus/valid")) { // the 16-bit grey source is in the shared corpus
        e.load(kShared + "/corpus/valid/png/basn0g16.png");
        const auto grey16 = saved(e, dir, FormatTiff, "g.tif");
        EXPECT_EQ(tiffTagOf(grey16, 262), 1);
        EXPECT_EQ(tiffTagOf(grey16, 258), 16);
    }

    // PCX as ZSoft describes it: encoding 1, even BytesPerLine, 3 planes for RGB.
    e.importRgba8(gradient(13, 5));
    const auto pcx = saved(e, dir, FormatPcx, "a.pcx");
    EXPECT_EQ(pcx[2], 1);
    EXPECT_EQ(pcx[65], 3);
    EXPECT_EQ((pcx[66] | pcx[67] << 8) % 2, 0);
    // A 1-bit image as 8-bit grey TGA.
    e.colorDepth(1, 2, 0);
    const auto tga = saved(e, dir, FormatTga, "a.tga");
    EXPECT_EQ(tga[2], 3);
    EXPECT_EQ(tga[16], 8);

    // Metadata in the chunks readers look for.
    writeBytes(dir.file("m.jpg"), photoWithMetadata(gradient(9, 5), 1));
    e.load(dir.file("m.jpg"));
    const auto png = saved(e, dir, FormatPng, "m.png");
    EXPECT_TRUE(contains(png, "eXIf"));
    EXPECT_TRUE(contains(png, "iTXtXML:com.adobe.xmp"));
    const auto webp = saved(e, dir, FormatWebp, "m.webp");
    EXPECT_TRUE(contains(webp, "EXIF"));
    EXPECT_TRUE(contains(webp, "XMP "));
    EXPECT_NE(tiffTagOf(saved(e, dir, FormatTiff, "m.tif"), 0x010F), -1); // the camera's Make
}

TEST(Fidelity, TypesWithoutAlphaShowTransparencyOverBackColor) {
    TempDir dir;
    MagickEngine e;
    Rgba8Image clear = gradient(6, 4);
    for (size_t i = 3; i < clear.pixels.size(); i += 4)
        clear.pixels[i] = 0;
    e.importRgba8(clear);
    e.setBackColor(0x0000FF); // red
    for (const int type : {FormatJpeg, FormatPcx, FormatPpm, FormatBmp, FormatWmf, FormatLjp}) {
        SCOPED_TRACE(type);
        saved(e, dir, type, "f" + std::to_string(type));
        MagickEngine again;
        again.load(dir.file("f" + std::to_string(type)));
        const auto p = pixel(again.exportRgba8(), 2, 2);
        if (type == FormatBmp) { // BMP keeps the alpha
            EXPECT_EQ(p[3], 0);
            continue;
        }
        EXPECT_NEAR(p[0], 255, 3);
        EXPECT_NEAR(p[1], 0, 3);
        EXPECT_NEAR(p[2], 0, 3);
    }
}

TEST(Fidelity, GreyPaletteImagesKeepTheirTransparencyAsPng) {
    TempDir dir;
    MagickEngine e;
    Rgba8Image bw = halves(8, 4);
    for (int y = 0; y < 4; ++y)
        bw.pixels[(size_t(y) * 8 + 7) * 4 + 3] = 0; // the last column transparent
    e.importRgba8(bw);
    saved(e, dir, FormatGif, "bw.gif"); // a grey palette with a transparent entry
    e.load(dir.file("bw.gif"));
    saved(e, dir, FormatPng, "bw.png");
    MagickEngine again;
    again.load(dir.file("bw.png"));
    const Rgba8Image got = again.exportRgba8();
    EXPECT_EQ(pixel(got, 7, 2)[3], 0);
    EXPECT_EQ(pixel(got, 1, 2), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(pixel(got, 5, 2), (std::array<int, 4>{255, 255, 255, 255}));
}

TEST(Fidelity, GifTransparencyTakesThePaletteEntryNearestTheNamedColour) {
    TempDir dir;
    MagickEngine e;
    Rgba8Image photo = textured(40, 30);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            uint8_t* p = &photo.pixels[(size_t(y) * 40 + size_t(x)) * 4];
            p[0] = 12, p[1] = 200, p[2] = 77;
        }
    e.importRgba8(photo);
    setField<&SaveOptions::gifTransparent>(e, true);
    setField<&SaveOptions::gifTColor>(e, 77 << 16 | 200 << 8 | 12);
    saved(e, dir, FormatGif, "t.gif");
    MagickEngine again;
    again.load(dir.file("t.gif"));
    const Rgba8Image got = again.exportRgba8();
    EXPECT_EQ(pixel(got, 3, 3)[3], 0);
    EXPECT_EQ(pixel(got, 20, 20)[3], 255);
}

TEST(Fidelity, ExifAfterAnEditTellsTheNewSizeAndDropsTheThumbnail) {
    // IFD0: ExifIFD pointer, next IFD1 (a thumbnail); the EXIF directory has PixelX/YDimension.
    std::vector<uint8_t> exif = {'M', 'M', 0, 42,   0,    0, 0,    8,    0, 1, 0x87, 0x69, 0, 4,    0,
                                 0,   0,   1, 0,    0,    0, 26,   0,    0, 0, 56,   0,    2, 0xA0, 0x02,
                                 0,   3,   0, 0,    0,    1, 0x0F, 0xA0, 0, 0, 0xA0, 0x03, 0, 3,    0,
                                 0,   0,   1, 0x0B, 0xB8, 0, 0,    0,    0, 0, 0,    0,    0};
    const auto fixed = exifForEditedImage(exif, 120, 90);
    auto u16 = [&](size_t at) { return fixed[at] << 8 | fixed[at + 1]; };
    auto u32 = [&](size_t at) { return uint32_t(u16(at)) << 16 | uint32_t(u16(at + 2)); };
    EXPECT_EQ(u32(22), 0u); // IFD0 points to no IFD1
    EXPECT_EQ(u32(26 + 2 + 8), 120u);
    EXPECT_EQ(u32(26 + 14 + 8), 90u);
    EXPECT_EQ(exifForEditedImage(std::vector<uint8_t>{1, 2, 3}, 1, 1), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(Fidelity, OrientationTagIsReadAndSetUprightInEitherByteOrder) {
    // A TIFF block whose IFD0 holds one entry: tag 0x0112 of the given type, count 1, the given value.
    const auto block = [](bool prefix, bool big, uint16_t type, uint16_t value) {
        std::vector<uint8_t> b;
        if (prefix) b = {'E', 'x', 'i', 'f', 0, 0};
        const auto put16 = [&](uint32_t v) {
            b.push_back(uint8_t(big ? v >> 8 : v));
            b.push_back(uint8_t(big ? v : v >> 8));
        };
        b.push_back(big ? 'M' : 'I');
        b.push_back(big ? 'M' : 'I');
        for (const uint32_t v : {42u, big ? 0u : 8u, big ? 8u : 0u, 1u, 0x0112u, uint32_t(type),
                                 big ? 0u : 1u, big ? 1u : 0u, uint32_t(value), 0u, 0u, 0u})
            put16(v);
        return b;
    };
    struct Case {
        bool prefix, big;
        uint16_t type, value;
        int read, afterUpright;
    };
    for (const Case c :
         {Case{true, false, 3, 6, 6, 1}, Case{false, true, 3, 8, 8, 1}, Case{true, true, 3, 3, 3, 1},
          Case{false, false, 3, 9, 1, 1}, Case{false, true, 4, 6, 1, 1}}) {
        const std::vector<uint8_t> exif = block(c.prefix, c.big, c.type, c.value);
        EXPECT_EQ(exifOrientation(exif), c.read) << c.prefix << c.big << c.type << c.value;
        const std::vector<uint8_t> upright = exifWithUprightOrientation(exif);
        EXPECT_EQ(exifOrientation(upright), c.afterUpright);
        EXPECT_EQ(upright.size(), exif.size());
    }
    // A tag of another type stays as it was; so does a block without a TIFF header.
    EXPECT_EQ(exifWithUprightOrientation(block(false, true, 4, 6)), block(false, true, 4, 6));
    std::vector<uint8_t> noHeader = block(false, false, 3, 6);
    noHeader[1] = 'M';
    EXPECT_EQ(exifOrientation(noHeader), 1);
    EXPECT_EQ(exifWithUprightOrientation(noHeader), noHeader);
}

} // namespace
} // namespace qv::imaging::test
