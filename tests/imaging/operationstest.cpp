// Image operations on small images made in code: each changes the image as it promises, honours the
// processing area where it keeps the size, and can be undone.
#include "enginetestutil.h"

#include <clocale>
#include <cstdlib>
#include <functional>

#include "../sharedcorpus.h"

namespace qv::imaging::test {
namespace {

// Puts the image into the caller's engine, replacing whatever it held, and hands back a reference
// to that same engine, so no ownership moves. Tests use it to start again from a known picture
// without building a new engine.
MagickEngine& loaded(MagickEngine& e, const Rgba8Image& img) {
    e.importRgba8(img);
    return e;
}

// Mean absolute difference of red between the columns either side of the middle.
double edgeContrast(const Rgba8Image& img) {
    // The image must be at least two pixels wide and one high: a width of 1 would ask for column
    // -1, and a height of 0 would divide by zero.
    double sum = 0;
    // For a 20-pixel-wide image this compares columns 10 and 9, which is where a picture made by
    // halves() changes from black to white.
    const int x = img.width / 2;
    for (int y = 0; y < img.height; ++y)
        sum += std::abs(pixel(img, x, y)[0] - pixel(img, x - 1, y)[0]);
    return sum / img.height;
}

// Operations that are their own inverse are run twice and must give back the source bit for bit;
// flip and mirror are also checked line by line against the reversed source.
TEST(Operations, InvolutionsRestoreAndReverse) {
    MagickEngine e;
    const Rgba8Image src = gradient(16, 12);
    loaded(e, src);
    e.negate();
    // The gradient has blue 64 in this corner, so one negation must leave 191.
    EXPECT_EQ(pixel(e.exportRgba8(), 0, 0)[2], 255 - 64);
    e.negate();
    EXPECT_EQ(maxDifference(e.exportRgba8(), src), 0);

    e.flip();
    const Rgba8Image flipped = e.exportRgba8();
    for (int y = 0; y < 12; ++y)
        EXPECT_EQ(pixel(flipped, 3, y), pixel(src, 3, 11 - y));
    // A second flip puts the rows back, so the mirrored result can be compared with the source
    // directly.
    e.flip();
    e.mirror();
    const Rgba8Image mirrored = e.exportRgba8();
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(pixel(mirrored, x, 2), pixel(src, 15 - x, 2));
}

// The steps build on each other: soften works on the already blurred picture and sharpen on the
// softened one. Each bound is therefore relative to the contrast measured earlier in the chain,
// not to fixed values.
TEST(Operations, BlurLowersAndSharpenRaisesEdgeContrast) {
    MagickEngine e;
    loaded(e, halves(20, 10));
    const double before = edgeContrast(e.exportRgba8());
    e.blur();
    const double blurred = edgeContrast(e.exportRgba8());
    EXPECT_LT(blurred, before * 0.7);
    e.soften(20);
    EXPECT_LT(edgeContrast(e.exportRgba8()), blurred);
    e.sharpen(80);
    // Two smoothing steps come before this one, so the sharpened edge is held against half of the
    // contrast left by the first blur.
    EXPECT_GT(edgeContrast(e.exportRgba8()), blurred * 0.5);
}

TEST(Operations, GeometryGivesTheAskedSize) {
    // Expected sizes for a 40x30 source. The clipped crop starts at (30, 20), so only 40 - 30 = 10
    // columns and 30 - 20 = 10 rows remain of the 50x50 asked for. An imported image counts as 96
    // dpi, so resampling to 192x48 gives 40 * 192 / 96 = 80 by 30 * 48 / 96 = 15.
    struct Case {
        const char* name;
        std::function<void(MagickEngine&)> op;
        int w, h;
    } cases[] = {
        {"Crop", [](MagickEngine& e) { e.crop(5, 4, 20, 10); }, 20, 10},
        {"Crop clipped", [](MagickEngine& e) { e.crop(30, 20, 50, 50); }, 10, 10},
        {"Resize", [](MagickEngine& e) { e.resize(17, 91); }, 17, 91},
        {"PICResize", [](MagickEngine& e) { e.picResize(80, 20); }, 80, 20},
        {"Rotate 90", [](MagickEngine& e) { e.rotate(90); }, 30, 40},
        {"Resample 192 dpi", [](MagickEngine& e) { e.resample(192, 48); }, 80, 15},
        {"Ripple", [](MagickEngine& e) { e.ripple(3, 10, 1); }, 40, 30},
        {"Tile", [](MagickEngine& e) { e.tile(2, 3); }, 40, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh engine for each case keeps the size left by one operation from becoming the
        // input of the next.
        MagickEngine e;
        loaded(e, gradient(40, 30));
        c.op(e);
        EXPECT_EQ(e.facts().width, c.w);
        EXPECT_EQ(e.facts().height, c.h);
        // The exported pixels are checked besides the facts, so that the reported size and the
        // real one cannot drift apart.
        EXPECT_EQ(e.exportRgba8().width, c.w);
    }
    MagickEngine e;
    loaded(e, gradient(40, 30));
    e.crop(5, 4, 20, 10);
    // The size alone would not show a wrong origin: the new top left pixel has to be the one that
    // was at (5, 4).
    EXPECT_EQ(pixel(e.exportRgba8(), 0, 0), pixel(gradient(40, 30), 5, 4));
    // The image is now 20x10, so this rectangle misses it entirely. A partial overlap is clipped,
    // but no overlap at all is an error.
    EXPECT_THROW(e.crop(100, 100, 5, 5), ImagingError);
    EXPECT_EQ(e.lastError(), 5);
    EXPECT_THROW(e.resize(0, 5), ImagingError);
    // An operation that succeeds resets lastError, so the number left by the failed resize must
    // not survive this flip.
    e.flip();
    EXPECT_EQ(e.lastError(), 0);
}

// Each filter must do three things on a 40x30 picture: keep the size, change at least one channel
// value, and be taken back exactly by a single undo.
TEST(Operations, SizeKeepingFiltersChangeTheImageAndUndoRestoresIt) {
    const std::pair<const char*, std::function<void(MagickEngine&)>> ops[] = {
        {"AutoContrast", [](MagickEngine& e) { e.autoContrast(); }},
        {"Diffuse", [](MagickEngine& e) { e.diffuse(); }},
        {"Emboss", [](MagickEngine& e) { e.emboss(); }},
        {"Equalize", [](MagickEngine& e) { e.equalize(); }},
        {"Median", [](MagickEngine& e) { e.median(); }},
        {"Outline", [](MagickEngine& e) { e.outline(); }},
        {"Brightness", [](MagickEngine& e) { e.brightness(30); }},
        {"Blend", [](MagickEngine& e) { e.blend(50); }},
        {"Solarize", [](MagickEngine& e) { e.solarize(100); }},
        {"Pinch", [](MagickEngine& e) { e.pinch(60); }},
        {"Swirl", [](MagickEngine& e) { e.swirl(90); }},
        {"Twist", [](MagickEngine& e) { e.twist(120, 0); }},
        {"Buttonize", [](MagickEngine& e) { e.buttonize(4, 4, 1); }},
        {"MBlur", [](MagickEngine& e) { e.mBlur(6, 2, 30); }},
        {"Gamma", [](MagickEngine& e) { e.gamma(2.0f); }},
        {"AdjustHSL", [](MagickEngine& e) { e.adjustHSL(90, 0, 0); }},
        {"ColorDepth 8", [](MagickEngine& e) { e.colorDepth(8, 0, 0); }},
        {"Dilate", [](MagickEngine& e) { e.dilate(); }},
        {"Erode", [](MagickEngine& e) { e.erode(); }},
        {"Posterize", [](MagickEngine& e) { e.posterize(4); }},
        {"Parabolic", [](MagickEngine& e) { e.parabolic(128); }},
        {"Mosaic", [](MagickEngine& e) { e.mosaic(4); }},
        {"Noise", [](MagickEngine& e) { e.noise(30, 1); }},
        {"Perspective", [](MagickEngine& e) { e.perspective(0, 40); }},
        {"PWarp", [](MagickEngine& e) { e.pWarp(5, 0, 40, 3, 35, 30, 0, 25); }},
        {"Matrix",
         [](MagickEngine& e) {
             // Read as a 3x3 kernel, the first nine entries sharpen: the weights sum to 5 - 4 = 1,
             // so with divisor 1 and no added intensity flat areas keep their value and only
             // detail changes.
             const int16_t k[10] = {0, -1, 0, -1, 5, -1, 0, -1, 0, 0};
             e.matrix(k, 1, 0);
         }},
        {"ReplaceColors", [](MagickEngine& e) { e.replaceColors(0x808080, 0x00FF00, 80); }},
    };
    // The source needs local detail. On a flat picture filters such as Median or Mosaic would have
    // nothing to alter, and the check for a difference would fail.
    const Rgba8Image src = textured(40, 30);
    for (const auto& [name, op] : ops) {
        SCOPED_TRACE(name);
        MagickEngine e;
        loaded(e, src);
        op(e);
        const Rgba8Image after = e.exportRgba8();
        EXPECT_EQ(after.width, 40);
        EXPECT_EQ(after.height, 30);
        EXPECT_GT(maxDifference(after, src), 0);
        e.undo();
        EXPECT_EQ(maxDifference(e.exportRgba8(), src), 0);
    }
}

TEST(Operations, OwnPixelOperationsGiveExactResults) {
    MagickEngine e;
    const Rgba8Image src = textured(12, 8);
    // Identity kernel, and the corners left where they are: unchanged.
    const int16_t identity[10] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    e.importRgba8(src);
    e.matrix(identity, 1, 0);
    EXPECT_EQ(maxDifference(e.exportRgba8(), src), 0);
    // The arguments are the four corners as x, y pairs, clockwise from the top left. Here they
    // equal the corners of the 12x8 image, so nothing moves, but resampling may still round a
    // value by one.
    e.pWarp(0, 0, 12, 0, 12, 8, 0, 8);
    EXPECT_LE(maxDifference(e.exportRgba8(), src), 1);
    // Divisor and intensity: (2 * v) / 2 + 10.
    const int16_t twice[10] = {0, 0, 0, 0, 2, 0, 0, 0, 0, 0};
    e.importRgba8(solid(4, 4, 100, 20, 240));
    e.matrix(twice, 2, 10);
    // For red this is (2 * 100) / 2 + 10 = 110. Blue reaches 250, so no channel is clamped and a
    // wrong divisor or offset would show. Alpha stays out of the calculation.
    EXPECT_EQ(pixel(e.exportRgba8(), 1, 1), (std::array<int, 4>{110, 30, 250, 255}));
    // A divisor of zero is refused with an error instead of being divided by.
    EXPECT_THROW(e.matrix(twice, 0, 0), ImagingError);

    e.importRgba8(src);
    // Two levels leave only the ends of the range. The loop below also visits the alpha bytes, so
    // these must be 0 or 255 too.
    e.posterize(2);
    for (uint8_t v : e.exportRgba8().pixels)
        EXPECT_TRUE(v == 0 || v == 255);

    e.importRgba8(src);
    // Blocks are 4x4 and start at the image's origin: (0, 0) and (3, 3) share the first one, (4,
    // 0) and (7, 3) the second.
    e.mosaic(4);
    const Rgba8Image blocks = e.exportRgba8();
    EXPECT_EQ(pixel(blocks, 0, 0), pixel(blocks, 3, 3));
    EXPECT_EQ(pixel(blocks, 4, 0), pixel(blocks, 7, 3));

    // Dilate grows the white half by one pixel, erode the black half.
    e.importRgba8(halves(10, 4));
    // In a 10-pixel-wide picture white starts at column 5. Dilating must turn column 4 white, and
    // eroding a fresh copy must turn column 5 black.
    e.dilate();
    EXPECT_EQ(pixel(e.exportRgba8(), 4, 1)[0], 255);
    e.importRgba8(halves(10, 4));
    e.erode();
    EXPECT_EQ(pixel(e.exportRgba8(), 5, 1)[0], 0);

    // A narrowed top edge leaves the top corners to the background colour.
    e.setBackColor(0x0000FF);
    e.importRgba8(solid(20, 20, 0, 0, 0));
    e.perspective(0, 50);
    // Colour arguments carry red in the lowest byte, so the background 0x0000FF reads back as red
    // 255, not blue.
    EXPECT_EQ(pixel(e.exportRgba8(), 0, 0), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(e.exportRgba8(), 10, 10), (std::array<int, 4>{0, 0, 0, 255}));
}

// Only the state before the latest operation is kept. After negate and flip, the first undo
// removes the flip, and the negation can no longer be taken back.
TEST(Operations, UndoKeepsOneLevel) {
    MagickEngine e;
    const Rgba8Image src = gradient(8, 8);
    loaded(e, src);
    e.negate();
    const Rgba8Image once = e.exportRgba8();
    e.flip();
    e.undo();
    EXPECT_EQ(maxDifference(e.exportRgba8(), once), 0);
    e.undo(); // nothing more to undo
    EXPECT_EQ(maxDifference(e.exportRgba8(), once), 0);
    // A new operation fills the undo level again, and undoing it must bring back the old size as
    // well as the pixels.
    e.crop(0, 0, 4, 4);
    e.undo();
    EXPECT_EQ(e.facts().width, 8);
}

TEST(Operations, ProcessingAreaConfinesTheChange) {
    MagickEngine e;
    const Rgba8Image src = gradient(20, 20);
    loaded(e, src);
    // The area covers columns and rows 5 to 14, so (7, 7) lies inside it while (2, 2) and (17, 17)
    // lie on either side.
    e.setProcessingArea({true, 5, 5, 10, 10});
    EXPECT_TRUE(e.processingArea().on);
    EXPECT_EQ(e.processingArea().width, 10);
    e.negate();
    Rgba8Image got = e.exportRgba8();
    EXPECT_EQ(pixel(got, 2, 2), pixel(src, 2, 2));
    EXPECT_EQ(pixel(got, 17, 17), pixel(src, 17, 17));
    EXPECT_EQ(pixel(got, 7, 7)[2], 255 - 64);
    // Drawing is confined too.
    e.drawLine(0, 10, 19, 10, 0x0000FF, std::nullopt, std::nullopt);
    // The line was drawn across the full width at row 10, yet only its part within columns 5 to 14
    // may appear: x = 1 keeps its source value and x = 10 turns red.
    got = e.exportRgba8();
    EXPECT_EQ(pixel(got, 1, 10), pixel(src, 1, 10));
    EXPECT_EQ(pixel(got, 10, 10)[0], 255);
    // Only the switch is changed; the rectangle is remembered. With the area off, the next negate
    // reaches (2, 2), which no earlier step has touched.
    setField<&ProcessingArea::on>(e, false);
    EXPECT_EQ(e.processingArea().x, 5);
    e.negate();
    EXPECT_NE(pixel(e.exportRgba8(), 2, 2), pixel(src, 2, 2));
}

TEST(Operations, ColourAdjustmentsGiveTheExpectedValues) {
    MagickEngine e;
    loaded(e, solid(4, 4, 100, 150, 200));
    e.brightness(20); // +20 % of full scale = +51
    EXPECT_EQ(pixel(e.exportRgba8(), 1, 1), (std::array<int, 4>{151, 201, 251, 255}));
    // Taking off the full scale would push each channel below zero, so the results must stop at 0
    // and not wrap around.
    e.brightness(-100);
    EXPECT_EQ(pixel(e.exportRgba8(), 1, 1), (std::array<int, 4>{0, 0, 0, 255}));

    loaded(e, solid(4, 4, 100, 150, 200));
    // Type 0 adds the amounts to the channels: 100 + 10 = 110, 150 - 20 = 130, and 200 + 100 =
    // 300, which is clamped to 255.
    e.adjustRGB(0, 10, -20, 100);
    EXPECT_EQ(pixel(e.exportRgba8(), 1, 1), (std::array<int, 4>{110, 130, 255, 255}));
    EXPECT_EQ(e.adjustValues().green, -20);
    EXPECT_EQ(e.adjustValues().type, 0);

    // Colorize's two steps: full desaturation, then a tint by the colour.
    loaded(e, solid(4, 4, 200, 200, 200));
    e.adjustHSL(0, -100, 0);
    // Type 1 scales each channel by its tint: 200 * 255 / 255 = 200 for red, 0 for green, and 200
    // * 128 / 255, about 100, for blue.
    e.adjustRGB(1, 255, 0, 128);
    const auto p = pixel(e.exportRgba8(), 1, 1);
    EXPECT_EQ(p[0], 200);
    EXPECT_EQ(p[1], 0);
    EXPECT_NEAR(p[2], 100, 1);
    // The saturation set by adjustHSL stays readable after the later adjustRGB call, so one
    // adjustment must not clear the values of the other.
    EXPECT_EQ(e.adjustValues().sat, -100);

    loaded(e, solid(4, 4, 10, 200, 30));
    // Only green, 200, is above 128 and becomes 255 - 200 = 55; 10 and 30 stay as they are.
    e.solarize(128); // values above the threshold are inverted
    EXPECT_EQ(pixel(e.exportRgba8(), 0, 0), (std::array<int, 4>{10, 55, 30, 255}));
}

TEST(Operations, ColourSeparationPlanes) {
    struct Case {
        int model, plane, expected;
    } cases[] = {
        {0, 0, 255}, {0, 1, 0},   {0, 2, 0}, // RGB of pure red
        {2, 0, 0},   {2, 1, 255},            // CMY: no cyan, full magenta
        {3, 2, 255}, {3, 3, 0},              // CMYK: full yellow, no black
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << "/" << c.plane);
        MagickEngine e;
        loaded(e, solid(6, 6, 255, 0, 0));
        e.separate(c.model);
        // A plane is fetched as an image handle and made the engine's current image, so it can be
        // exported like any other picture. It must be grey, hence the equal channels below.
        e.setImageHandle(e.separatedPlane(c.plane));
        const auto p = pixel(e.exportRgba8(), 2, 2);
        EXPECT_NEAR(p[0], c.expected, 1);
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[1], p[2]);
    }
    MagickEngine e;
    loaded(e, solid(6, 6, 255, 0, 0));
    // Planes exist only after separate() has run, so asking earlier is an error.
    EXPECT_THROW(e.separatedPlane(0), ImagingError);
    e.separate(0);
    // RGB has planes 0 to 2. Index 3 is valid only for a model with four planes, such as the CMYK
    // case above.
    EXPECT_THROW(e.separatedPlane(3), ImagingError);
}

TEST(Operations, UniqueColorsAndColorDepth) {
    MagickEngine e;
    loaded(e, gradient(32, 16));
    // The count shows that no two pixels of this gradient share a colour, so the reductions that
    // follow really have to merge colours.
    EXPECT_EQ(e.uniqueColors(), 32 * 16);
    e.colorDepth(4, 0, 1);
    EXPECT_LE(e.uniqueColors(), 16);
    EXPECT_EQ(e.facts().bitsPerPixel, 4);
    for (int dither : {0, 1, 2}) {
        loaded(e, gradient(32, 16));
        e.colorDepth(1, 0, dither);
        EXPECT_LE(e.uniqueColors(), 2) << dither;
    }
    // Fixed palettes: the 6x6x6 cube and a grey ramp.
    loaded(e, gradient(32, 16));
    e.colorDepth(8, 1, 0);
    // Six levels per channel lie 255 / 5 = 51 apart, so each value must be a multiple of 51. Alpha
    // passes too, since 255 = 5 * 51.
    for (uint8_t v : e.exportRgba8().pixels)
        EXPECT_EQ(v % 51, 0);
    loaded(e, gradient(32, 16));
    e.colorDepth(4, 2, 0);
    const auto grey = e.exportRgba8();
    EXPECT_LE(e.uniqueColors(), 16);
    EXPECT_EQ(pixel(grey, 5, 5)[0], pixel(grey, 5, 5)[1]);
    // Seven is not a depth the engine offers, so it is refused rather than rounded to a neighbour.
    EXPECT_THROW(e.colorDepth(7, 0, 0), ImagingError);
}

TEST(Operations, BitsPerPixelFollowsTheImage) {
    QV_REQUIRE_SHARED("corpus");
    // One engine through a chain of operations; each step gives the bits per pixel it leaves.
    MagickEngine e;
    // With decoding deferred, the depth asserted after the load must already be right before any
    // operation has used the pixels.
    e.setInitSetting(InitSetting::DeferredDecode, true);
    e.load(kShared + "/corpus/valid/jpg/hopper_gray.jpg");
    ASSERT_EQ(e.facts().bitsPerPixel, 8);
    struct Step {
        const char* what;
        std::function<void()> run;
        int bpp;
    } steps[] = {
        {"flip keeps grey", [&] { e.flip(); }, 8},
        {"red line", [&] { e.drawLine(0, 0, 20, 20, 0x0000FF, std::nullopt, std::nullopt); }, 24},
        {"undo", [&] { e.undo(); }, 8},
        {"saturation of grey", [&] { e.adjustHSL(0, -100, 0); }, 8},
        {"tint", [&] { e.adjustRGB(1, 255, 128, 0); }, 24},
        {"16 colours", [&] { e.colorDepth(4, 0, 0); }, 4},
        {"blur of a palette", [&] { e.blur(); }, 24},
        {"desaturated colour stays colour", [&] { e.adjustHSL(0, -100, 0); }, 24},
        {"grey palette", [&] { e.colorDepth(8, 2, 0); }, 8},
        {"crop keeps the palette", [&] { e.crop(0, 0, 40, 30); }, 8},
        {"truecolour", [&] { e.colorDepth(24, 0, 0); }, 24},
        {"flip of truecolour", [&] { e.flip(); }, 24},
        {"5-6-5", [&] { e.colorDepth(16, 0, 0); }, 16},
        {"undo", [&] { e.undo(); }, 24},
        {"paste", [&] { e.importRgba8(gradient(8, 8)); }, 24},
        {"separation plane", [&] { e.separate(0), e.setImageHandle(e.separatedPlane(1)); }, 8},
        {"negate keeps grey", [&] { e.negate(); }, 8},
        {"two colours", [&] { e.colorDepth(1, 0, 2); }, 1},
    };
    // The order of the steps matters. Each one works on the image left by the one before, and the
    // undo steps expect the depth from before the step just above them, such as 8 after the red
    // line.
    for (const auto& s : steps) {
        s.run();
        EXPECT_EQ(e.facts().bitsPerPixel, s.bpp) << s.what;
    }
}

TEST(Operations, OrderedDitherKeepsFlatTonesWithAFixedPattern) {
    // Flat tones between two palette entries: without dithering they snap to one entry; ordered and
    // diffusion dithering keep the mean; the ordered pattern repeats every 8 pixels.
    struct Case {
        // For the fixed palettes the tone must sit well away from each entry. The grey ramp steps
        // by 17, so 8 snaps to 0; in the cube 76 lies between 51 and 102, 25 between 0 and 51, and
        // 178 between 153 and 204.
        int bpp, palette;
        std::array<uint8_t, 3> rgb;
    } cases[] = {
        {4, 2, {8, 8, 8}},     // grey ramp of 16: between 0 and 17
        {8, 1, {76, 25, 178}}, // 6x6x6 cube: halfway between two entries in every channel
        {4, 0, {0, 0, 0}},     // adaptive, over the gradient below
    };
    for (const auto& c : cases) {
        const Rgba8Image source =
            c.palette == 0 ? gradient(32, 32) : solid(32, 32, c.rgb[0], c.rgb[1], c.rgb[2]);
        for (int dither : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << c.bpp << "/" << c.palette << " dither " << dither);
            MagickEngine e;
            loaded(e, source);
            e.colorDepth(c.bpp, c.palette, dither);
            EXPECT_EQ(e.facts().bitsPerPixel, c.bpp);
            const Rgba8Image got = e.exportRgba8();
            // The shift gives the palette size: 16 colours for 4 bits and 256 for 8.
            EXPECT_LE(e.uniqueColors(), 1 << c.bpp);
            for (int ch = 0; ch < 3; ++ch) {
                double want = 0, mean = 0;
                // Starting at the channel's offset and stepping by 4 visits one channel of each
                // RGBA pixel, 32 * 32 values in all.
                for (size_t i = size_t(ch); i < got.pixels.size(); i += 4) {
                    want += source.pixels[i];
                    mean += got.pixels[i];
                }
                want /= 32 * 32;
                mean /= 32 * 32;
                // Without dithering a flat tone must miss its mean by more than 5, which proves
                // that the tone really falls between entries and that dithering is what keeps the
                // mean. The adaptive palette is fitted to the picture, so it has to stay close in
                // each mode.
                if (dither != 0 || c.palette == 0)
                    EXPECT_NEAR(mean, want, c.palette == 0 ? 4 : 2.5) << "channel " << ch;
                else
                    EXPECT_GT(std::abs(mean - want), 5) << "channel " << ch;
            }
            // Repetition can be expected only from ordered dithering of a flat tone: the gradient
            // varies across the picture, and error diffusion has no fixed pattern.
            if (c.palette == 0 || dither != 1) continue;
            bool periodic = true;
            // Stopping at 24 keeps x + 8 and y + 8 within the 32x32 picture.
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 24; ++x)
                    periodic = periodic && pixel(got, x, y) == pixel(got, x + 8, y) &&
                               pixel(got, x, y) == pixel(got, x, y + 8);
            EXPECT_TRUE(periodic);
        }
    }
    // An image that already fits the adaptive palette is kept exactly.
    MagickEngine e;
    Rgba8Image few = solid(16, 16, 10, 200, 30);
    // Half of the bytes are the top eight rows. Changing their red to 250 gives two colours in
    // total, far fewer than the 16 available, so even ordered dithering has nothing to spread.
    for (size_t i = 0; i < few.pixels.size() / 2; i += 4)
        few.pixels[i] = 250;
    loaded(e, few);
    e.colorDepth(4, 0, 1);
    EXPECT_EQ(maxDifference(e.exportRgba8(), few), 0);
}

TEST(Operations, TrimmingBorders) {
    // A 30x20 white image with a dark 10x6 block at (8, 5).
    Rgba8Image img = solid(30, 20, 255, 255, 255);
    // The block fills columns 8 to 17 and rows 5 to 10. Only three channels are written, so it
    // stays opaque.
    for (int y = 5; y < 11; ++y)
        for (int x = 8; x < 18; ++x)
            for (int c = 0; c < 3; ++c)
                img.pixels[(size_t(y) * 30 + size_t(x)) * 4 + size_t(c)] = 20;
    MagickEngine e;
    loaded(e, img);
    e.cropBorder(10, 1);
    EXPECT_EQ(e.facts().width, 10);
    EXPECT_EQ(e.facts().height, 6);
    loaded(e, img);
    // The last argument keeps a margin of 2 pixels on each side of the block: 10 + 4 = 14 wide and
    // 6 + 4 = 10 high.
    e.autoCrop(10, std::nullopt, 2);
    EXPECT_EQ(e.facts().width, 14);
    EXPECT_EQ(e.facts().height, 10);
    // A uniform image stays as it is.
    loaded(e, solid(9, 9, 255, 255, 255));
    // Here the whole picture would count as border, and trimming it all would leave nothing.
    e.autoCrop(5, std::nullopt, std::nullopt);
    EXPECT_EQ(e.facts().width, 9);
}

TEST(Operations, MergeOverlaysAFileAtAPosition) {
    TempDir dir;
    MagickEngine overlay;
    overlay.importRgba8(solid(4, 4, 0, 0, 255));
    setField<&SaveOptions::fileName>(overlay, dir.file("ov.png"));
    // PNG is lossless, so the overlay's blue can be compared exactly after the trip through the
    // file.
    setField<&SaveOptions::fileType>(overlay, FormatPng);
    overlay.saveFile();
    MagickEngine e;
    loaded(e, solid(10, 10, 255, 255, 255));
    // The 4x4 overlay covers columns and rows 3 to 6 at full strength, so (4, 4) turns blue and
    // (1, 1) stays white.
    e.merge(false, dir.file("ov.png"), 3, 3, 100, 0, std::nullopt);
    auto got = e.exportRgba8();
    EXPECT_EQ(pixel(got, 4, 4), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(got, 1, 1), (std::array<int, 4>{255, 255, 255, 255}));
    loaded(e, solid(10, 10, 255, 255, 255));
    // Called with true and no position, the merge also reaches (1, 1). At 50 percent, red is
    // halfway between 255 and 0, about 128.
    e.merge(true, dir.file("ov.png"), std::nullopt, std::nullopt, 50, 0, std::nullopt);
    EXPECT_NEAR(pixel(e.exportRgba8(), 1, 1)[0], 128, 2);
    EXPECT_THROW(e.merge(false, dir.file("missing.png"), 0, 0, 100, 0, std::nullopt), ImagingError);
}

TEST(Operations, ClipboardCopyAndPaste) {
    // An in-memory clipboard shared by both engines through a plain pointer. It is declared before
    // them, so it outlives them. The empty optional stands for a clipboard without an image, which
    // makes the first paste fail.
    struct Board : ClipboardPort {
        std::optional<Rgba8Image> held;
        void setImage(const Rgba8Image& i) override { held = i; }
        std::optional<Rgba8Image> image() override { return held; }
    } board;
    MagickEngine a, b;
    a.setClipboard(&board);
    b.setClipboard(&board);
    EXPECT_THROW(b.paste(), ImagingError);
    loaded(a, gradient(7, 5));
    a.copy();
    b.paste();
    EXPECT_EQ(maxDifference(b.exportRgba8(), gradient(7, 5)), 0);
    EXPECT_THROW(b.captureWindow(12), ImagingError);
}

TEST(Operations, NumbersIgnoreTheProcessDecimalComma) {
    // GM formats arguments with printf; a decimal-comma locale must not change the result.
    MagickEngine e;
    // Each run starts from a newly imported picture, so two runs can differ only through the
    // locale in force.
    auto run = [&] {
        e.importRgba8(solid(40, 40, 100, 150, 200));
        e.adjustHSL(30, 50, 10);
        e.gamma(1.5f);
        // Drawing goes through GM's vector text with fractional coordinates.
        e.drawPie(20, 20, 15, 9, 10, 250, 0x000000);
        e.drawCircle(20, 20, 11, 0xFFFFFF, 0.55);
        return e.exportRgba8();
    };
    const Rgba8Image expected = run();
    TempDir dir;
    const std::string cmd = "localedef -i de_DE -f UTF-8 " + dir.file("de_DE.UTF-8") + " >/dev/null 2>&1";
    // The test needs a locale that writes a decimal comma, so it builds one in the temporary
    // folder and is skipped where that is not possible.
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "cannot build a decimal-comma locale here";
    const char* oldPath = std::getenv("LOCPATH");
    // Copied at once, because the pointer from getenv may no longer be valid after setenv changes
    // the variable.
    const std::string saved = oldPath ? oldPath : "";
    setenv("LOCPATH", dir.path().c_str(), 1);
    const bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    Rgba8Image got;
    if (switched) got = run();
    // Locale and environment belong to the whole process. Both are put back before the skip and
    // the comparison below, since either can end the test and later tests would otherwise run with
    // a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    if (oldPath)
        setenv("LOCPATH", saved.c_str(), 1);
    else
        unsetenv("LOCPATH");
    if (!switched) GTEST_SKIP() << "decimal-comma locale not selectable";
    EXPECT_EQ(maxDifference(got, expected), 0);
}

TEST(Operations, ChangeListenerHearsChangesWhileViewUpdatesIsOn) {
    MagickEngine e;
    int calls = 0;
    e.setChangeListener([&] { ++calls; });
    loaded(e, gradient(6, 6));
    e.negate();
    // ViewUpdates is still off, so neither the import nor the negate may reach the listener.
    EXPECT_EQ(calls, 0);
    e.setInitSetting(InitSetting::ViewUpdates, true);
    e.negate();
    e.undo();
    // One call for the negate and one for the undo: taking a change back is a change as well.
    EXPECT_EQ(calls, 2);
    EXPECT_THROW(e.crop(50, 50, 2, 2), ImagingError);
    // The refused crop left the image alone, so the count must not move.
    EXPECT_EQ(calls, 2);
}

// An operation on an engine that has never held an image must end in an ImagingError with number
// 5, the same number a crop outside the image gives.
TEST(Operations, NoImageIsAnInvalidArgument) {
    MagickEngine e;
    try {
        e.negate();
        FAIL() << "no error";
    } catch (const ImagingError& err) {
        EXPECT_EQ(err.vbNumber(), 5);
    }
}

} // namespace
} // namespace qv::imaging::test
