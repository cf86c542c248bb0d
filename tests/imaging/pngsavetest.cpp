// PNG saving through our encoder: the files decode to the pixels GraphicsMagick's PNG coder wrote
// before, for every colour type at 8 and 16 bits, odd sizes, with and without Adam7, across several
// deflate pieces; pngcheck accepts them; the metadata lands in its chunks before the image data.
#include "imaging/pngsave.h"

#include <Magick++.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

namespace qv::imaging::test {
namespace {

// One row describes a picture for makeImage and, through channels, depth and palette, the header
// the encoder is expected to write for it. An even channel count means the picture has alpha.
struct Case {
    const char* name;
    int width, height;
    int channels; // 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA
    int depth;
    bool palette; // a palette image of a few colours (alpha ones too when channels is 4)
};

// The order matters: the metadata and comment tests take entry 4 (rgb8) by index, and the thread
// test takes the last entry because it must be the large one. Insert new cases between those two.
const Case kCases[] = {
    {"grey8", 37, 21, 1, 8, false},
    {"grey16", 37, 21, 1, 16, false},
    {"greyalpha8", 13, 9, 2, 8, false},
    {"greyalpha16", 13, 9, 2, 16, false},
    {"rgb8", 101, 33, 3, 8, false},
    {"rgb16", 101, 33, 3, 16, false},
    {"rgba8", 29, 17, 4, 8, false},
    {"rgba16", 29, 17, 4, 16, false},
    {"palette", 45, 23, 3, 8, true},
    {"palette-trns", 45, 23, 4, 8, true},
    {"one-pixel", 1, 1, 3, 8, false},
    {"thin", 3, 1, 4, 16, false},
    // More than a megabyte of scanlines: several deflate pieces make one zlib stream.
    {"pieces-rgba16", 1001, 400, 4, 16, false},
};

// GraphicsMagick has to be initialised before its first image is made, so this happens once for
// the whole run and not in each test.
class GmSetup : public ::testing::Environment {
public:
    void SetUp() override { Magick::InitializeMagick(nullptr); }
};
// The initialiser runs before main, which registers the environment in time for the test run.
// Googletest takes ownership of the pointer, so nothing here deletes it.
const auto* const kGm = ::testing::AddGlobalTestEnvironment(new GmSetup);

// Builds the case's picture as 16-bit RGBA whatever its colour type, then narrows it through
// matte, depth and quantising. The same case gives the same pixels on each call.
Magick::Image makeImage(const Case& c) {
    static const uint16_t colours[][4] = {{255, 0, 0, 255},   {0, 128, 255, 255}, {10, 200, 30, 0},
                                          {250, 250, 5, 128}, {0, 0, 0, 255},     {255, 255, 255, 255},
                                          {90, 60, 30, 64}};
    // A seed from the shape alone keeps the noise repeatable. For 37 x 21 with one channel it is
    // 37 * 7919 + 21 * 31 + 1 = 293655, and grey8 and grey16 share it.
    std::mt19937 random(uint32_t(c.width * 7919 + c.height * 31 + c.channels));
    std::vector<uint16_t> px(size_t(c.width) * size_t(c.height) * 4);
    const auto sample = [&](int base) -> uint16_t {
        // Noise of -20 to 20 around the base, clamped to a byte. Times 257 repeats that byte in
        // both halves of the 16-bit sample: 200 becomes 51400, which is 0xC8C8, so nothing is lost
        // when it is stored at 8 bits.
        const int v = std::clamp(base + int(random() % 41) - 20, 0, 255) * 257;
        // At 16 bits a further -128 to 128 makes the low byte differ from the high one. An encoder
        // that dropped or swapped the low bytes would then change the pixels.
        return uint16_t(c.depth == 16 ? std::clamp(v + int(random() % 257) - 128, 0, 65535) : v);
    };
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            uint16_t* p = &px[(size_t(y) * size_t(c.width) + size_t(x)) * 4];
            if (c.palette) {
                // Tiles 4 wide and 3 high step through the colours along the diagonals: x = 10, y
                // = 7 gives 2 + 2 = entry 4, black. Without alpha the seventh colour is left out.
                const auto& k = colours[(x / 4 + y / 3) % (c.channels == 4 ? 7 : 6)];
                for (int i = 0; i < 4; ++i)
                    p[i] = uint16_t(k[i] * 257);
                continue;
            }
            // The max keeps the one-pixel case from dividing by zero.
            p[0] = sample(x * 255 / std::max(1, c.width - 1));
            // Grey pictures copy the red sample and do not draw a new one, because separate noise
            // in each channel would make them coloured.
            p[1] = c.channels <= 2 ? p[0] : sample(y * 255 / std::max(1, c.height - 1));
            p[2] = c.channels <= 2 ? p[0] : sample(128);
            p[3] = c.channels % 2 == 0 ? sample((x + y) * 255 / std::max(1, c.width + c.height - 2)) : 65535;
        }
    Magick::Image img(unsigned(c.width), unsigned(c.height), "RGBA", Magick::ShortPixel, px.data());
    // The buffer carries an alpha sample for every pixel. Turning matte off makes the image opaque
    // for one and three channels, even where a palette colour lists a lower alpha.
    img.matte(c.channels % 2 == 0);
    img.depth(unsigned(c.depth));
    if (c.palette) {
        // There are at most seven colours, so quantising to 256 keeps them all and only turns the
        // image into a palette one.
        img.quantizeColors(256);
        img.quantize();
    }
    return img;
}

// What the save wrote before: GraphicsMagick's PNG coder at zlib level 6 with adaptive filtering.
std::vector<uint8_t> gmCoderPng(const Magick::Image& image, bool interlaced) {
    // Works on a copy, as the settings below must not reach the image that the caller also gives
    // to our encoder.
    Magick::Image img = image;
    img.page(Magick::Geometry(0, 0, 0, 0));
    if (interlaced) img.interlaceType(Magick::LineInterlace);
    // GraphicsMagick reads the PNG quality as two digits: the tens are the zlib level, 6, and the
    // units the filter choice, where 5 is adaptive.
    img.quality(65);
    img.magick("PNG");
    Magick::Blob blob;
    img.write(&blob, "PNG");
    const auto* p = static_cast<const uint8_t*>(blob.data());
    return {p, p + blob.length()};
}

// Size and samples in one common form, so that files with different filtering or compression
// compare equal when they show the same picture.
struct Decoded {
    size_t width = 0, height = 0;
    std::vector<uint16_t> rgba;
    bool operator==(const Decoded&) const = default;
};

// Reads with GraphicsMagick whichever encoder made the file, and exports 16 bits per channel so
// that a difference in the low byte still shows.
Decoded decode(const std::vector<uint8_t>& png) {
    Magick::Image img(Magick::Blob(png.data(), png.size()));
    Decoded d{img.columns(), img.rows(), std::vector<uint16_t>(img.columns() * img.rows() * 4)};
    img.write(0, 0, img.columns(), img.rows(), "RGBA", Magick::ShortPixel, d.rgba.data());
    return d;
}

struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
};

std::vector<Chunk> chunksOf(const std::vector<uint8_t>& png) {
    std::vector<Chunk> out;
    // The first chunk follows the 8-byte signature. Each chunk has 12 bytes around its data:
    // length, type and CRC, 4 each. IHDR with its 13 data bytes therefore puts the next chunk at 8
    // + 12 + 13 = 33.
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t len =
            size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
        out.push_back({std::string(png.begin() + long(at + 4), png.begin() + long(at + 8)),
                       std::vector<uint8_t>(png.begin() + long(at + 8), png.begin() + long(at + 8 + len))});
        at += 12 + len;
    }
    return out;
}

TEST(PngSave, DecodesToThePixelsOfTheFormerWriter) {
    for (const Case& c : kCases)
        for (const bool interlaced : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (interlaced ? " interlaced" : ""));
            const Magick::Image image = makeImage(c);
            const std::vector<uint8_t> png = encodePngFile(image, interlaced);
            // Signature and IHDR take 33 bytes, so this guards the fixed offsets read below.
            ASSERT_GT(png.size(), 33u);
            // Byte 24 is the bit depth: 8 of signature, 8 of chunk length and type, 4 of width and
            // 4 of height come first. A palette file is expected at 8 bits even though its few
            // colours would fit in fewer.
            EXPECT_EQ(png[24], c.palette ? 8 : c.depth);
            const int colourType = c.palette         ? 3
                                   : c.channels == 1 ? 0
                                   : c.channels == 2 ? 4
                                   : c.channels == 3 ? 2
                                                     : 6;
            EXPECT_EQ(png[25], colourType);
            EXPECT_EQ(png[28], interlaced ? 1 : 0);
            EXPECT_TRUE(decode(png) == decode(gmCoderPng(image, interlaced)));
            if (c.palette && c.channels == 4) {
                const auto chunks = chunksOf(png);
                EXPECT_TRUE(std::any_of(chunks.begin(), chunks.end(),
                                        [](const Chunk& k) { return k.type == "tRNS"; }));
            }
        }
}

TEST(PngSave, TheBytesDoNotDependOnTheThreadsAndEveryFilterKeepsThePixels) {
    const Case& large = kCases[std::size(kCases) - 1];
    const Magick::Image image = makeImage(large);
    const codecs::PngImage pixels = toPngImage(image);
    // One reference serves all four combinations below, as neither the filter nor Adam7 may change
    // a pixel.
    const Decoded expected = decode(gmCoderPng(image, false));
    for (const auto filter : {codecs::PngFilter::None, codecs::PngFilter::Adaptive})
        for (const bool interlaced : {false, true}) {
            SCOPED_TRACE(std::string(filter == codecs::PngFilter::None ? "none" : "adaptive") +
                         (interlaced ? " interlaced" : ""));
            codecs::PngEncodeOptions options;
            options.filter = filter;
            options.interlaced = interlaced;
            options.threads = 1;
            const std::vector<uint8_t> alone = codecs::encodePngImage(pixels, options);
            options.threads = 4;
            // The bytes must match and not just the pixels, so the way the work is divided must
            // not depend on the thread count.
            EXPECT_EQ(codecs::encodePngImage(pixels, options), alone);
            EXPECT_TRUE(decode(alone) == expected);
        }
}

TEST(PngSave, MetadataGoesIntoItsChunksBeforeTheImageData) {
    Magick::Image image = makeImage(kCases[4]);
    // The smallest profile layout: a 128-byte header and a tag count of zero. Byte 3 is the low
    // end of the big-endian size, 132, and the "acsp" signature belongs at offset 36.
    std::vector<uint8_t> icc(132, 0);
    icc[3] = 132;
    std::copy_n("acspmntrRGB XYZ ", 16, icc.begin() + 36);
    // The TIFF header and an empty first directory.
    const std::string exif("Exif\0\0II*\0\x08\0\0\0\0\0\0\0\0\0", 20);
    const std::string xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
    image.profile("ICM", Magick::Blob(icc.data(), icc.size()));
    image.profile("EXIF", Magick::Blob(exif.data(), exif.size()));
    image.profile("XMP", Magick::Blob(xmp.data(), xmp.size()));
    image.resolutionUnits(Magick::PixelsPerInchResolution);
    image.density(Magick::Geometry(300, 300));

    std::map<std::string, std::vector<uint8_t>> before; // chunks ahead of the first IDAT
    bool seenData = false;
    for (const Chunk& k : chunksOf(encodePngFile(image, false))) {
        seenData = seenData || k.type == "IDAT";
        // Chunks after the first IDAT are left out, so metadata written too late looks missing and
        // fails the checks below.
        if (!seenData) before[k.type] = k.data;
    }
    ASSERT_TRUE(before.count("iCCP"));
    const std::vector<uint8_t>& iccp = before["iCCP"];
    const std::string name = "ICC Profile";
    // An iCCP chunk holds the name, its NUL, a compression method byte and then the zlib stream,
    // hence the 2 added to the name's length.
    ASSERT_GT(iccp.size(), name.size() + 2);
    EXPECT_EQ(std::string(iccp.begin(), iccp.begin() + long(name.size())), name);
    std::vector<uint8_t> unpacked(1000);
    // On entry the size is the room available, and uncompress replaces it with the size it wrote.
    uLongf unpackedSize = uLongf(unpacked.size());
    ASSERT_EQ(uncompress(unpacked.data(), &unpackedSize, iccp.data() + name.size() + 2,
                         uLong(iccp.size() - name.size() - 2)),
              Z_OK);
    unpacked.resize(unpackedSize);
    EXPECT_EQ(unpacked, icc);
    // The eXIf chunk starts at the TIFF header, so the six bytes "Exif" and two NULs of the JPEG
    // form must be gone.
    EXPECT_EQ(std::string(before["eXIf"].begin(), before["eXIf"].end()), exif.substr(6));
    // The 17-letter keyword is followed by five zero bytes: its terminator, the compression flag
    // and method, and the ends of an empty language tag and an empty translated keyword. The
    // explicit length 22 keeps them in the string.
    EXPECT_EQ(std::string(before["iTXt"].begin(), before["iTXt"].end()),
              std::string("XML:com.adobe.xmp\0\0\0\0\0", 22) + xmp);
    // 300 pixels an inch divided by 0.0254 is 11811, or 0x2E23, for each axis. The last byte, 1,
    // names the metre as the unit.
    const std::vector<uint8_t> phys{0, 0, 0x2e, 0x23, 0, 0, 0x2e, 0x23, 1}; // 11811 pixels a metre
    EXPECT_EQ(before["pHYs"], phys);
}

// The photo's comment must not be lost on the way to PNG: its bytes travel as text.
TEST(PngSave, TheCommentTravelsAsText) {
    Magick::Image image = makeImage(kCases[4]);
    // The byte 0xE9 is a Latin-1 letter and not valid UTF-8 by itself, so a conversion on only one
    // side would show up here.
    image.comment("Taken at the caf\xe9");
    const std::vector<uint8_t> file = encodePngFile(image, false);
    Magick::Image back(Magick::Blob(file.data(), file.size()));
    EXPECT_EQ(back.comment(), "Taken at the caf\xe9");
}

TEST(PngSave, PngcheckAcceptsEveryLayout) {
    if (std::system("command -v pngcheck >/dev/null 2>&1") != 0) GTEST_SKIP() << "pngcheck is not installed";
    const auto dir =
        std::filesystem::temp_directory_path() / ("qv-pngsave-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(dir);
    for (const Case& c : kCases)
        for (const bool interlaced : {false, true}) {
            const auto file = dir / (std::string(c.name) + (interlaced ? "-i" : "") + ".png");
            const std::vector<uint8_t> png = encodePngFile(makeImage(c), interlaced);
            // The stream is a temporary that closes at the end of this statement, so the file is
            // complete before pngcheck opens it.
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), long(png.size()));
            EXPECT_EQ(std::system(("pngcheck -q '" + file.string() + "' >/dev/null").c_str()), 0) << file;
        }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace qv::imaging::test
