// Drawing and text: shapes in the pen colour, fill styles, line styles, raster modes, fonts.
#include "enginetestutil.h"

#include "imaging/fontresolver.h"

#include <functional>

namespace qv::imaging::test {
namespace {

int inkCount(const Rgba8Image& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (pixel(img, x, y)[0] < 128) ++n;
    return n;
}

TEST(Draw, LinesAndBoxes) {
    MagickEngine e;
    e.importRgba8(solid(30, 30, 255, 255, 255));
    e.drawLine(2, 15, 27, 15, 0x0000FF, std::nullopt, std::nullopt);
    auto img = e.exportRgba8();
    EXPECT_EQ(pixel(img, 15, 15), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(img, 15, 5), (std::array<int, 4>{255, 255, 255, 255}));

    // A box is an outline; a filled box is solid in the pen colour.
    e.importRgba8(solid(30, 30, 255, 255, 255));
    e.drawLine(5, 5, 24, 24, 0x000000, true, std::nullopt);
    img = e.exportRgba8();
    EXPECT_LT(pixel(img, 5, 15)[0], 100);
    EXPECT_EQ(pixel(img, 15, 15)[0], 255);
    e.drawLine(5, 5, 24, 24, 0x000000, true, true);
    EXPECT_EQ(pixel(e.exportRgba8(), 15, 15)[0], 0);
}

TEST(Draw, EveryShapeDrawsInsideItsBounds) {
    // Each shape lies within x 10..50, y 10..40 of a 60x50 white image.
    const std::pair<const char*, std::function<void(MagickEngine&)>> shapes[] = {
        {"Arc", [](MagickEngine& e) { e.drawArc(30, 25, 20, 15, 0, 180, 0); }},
        {"Pie", [](MagickEngine& e) { e.drawPie(30, 25, 20, 15, 200, 340, 0); }},
        {"RoundRect", [](MagickEngine& e) { e.drawRoundRect(10, 10, 50, 40, 10, 10, 0); }},
        {"Curve", [](MagickEngine& e) { e.drawCurve(10, 40, 20, 10, 40, 10, 50, 40, 0); }},
        {"Polygon",
         [](MagickEngine& e) {
             e.drawPolygon(10, 40, 30, 10, 50, 40, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                           std::nullopt, std::nullopt, 0);
         }},
        {"Ellipse", [](MagickEngine& e) { e.drawCircle(30, 25, 20, 0, 0.75); }},
    };
    for (const auto& [name, draw] : shapes) {
        SCOPED_TRACE(name);
        MagickEngine e;
        e.importRgba8(solid(60, 50, 255, 255, 255));
        draw(e);
        const Rgba8Image img = e.exportRgba8();
        EXPECT_GT(inkCount(img, 9, 9, 52, 42), 20);
        EXPECT_EQ(inkCount(img, 0, 0, 60, 8), 0);
        EXPECT_EQ(inkCount(img, 0, 43, 60, 50), 0);
        EXPECT_EQ(inkCount(img, 0, 0, 8, 50), 0);
        EXPECT_EQ(inkCount(img, 53, 0, 60, 50), 0);
    }
    // A polygon point needs both coordinates.
    MagickEngine e;
    e.importRgba8(solid(10, 10, 255, 255, 255));
    EXPECT_THROW(e.drawPolygon(0, 0, 5, 5, 9, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                               std::nullopt, std::nullopt, std::nullopt, 0),
                 ImagingError);
}

TEST(Draw, FillStylesAndLineStyles) {
    MagickEngine e;
    setField<&DrawAttributes::fillColor>(e, 0x00FF00);
    struct Case {
        int fillStyle;
        bool centreGreen;
    } cases[] = {{0, true}, {1, false}};
    for (const auto& c : cases) {
        e.importRgba8(solid(40, 40, 255, 255, 255));
        setField<&DrawAttributes::fillStyle>(e, c.fillStyle);
        e.drawCircle(20, 20, 12, 0x000000, std::nullopt);
        const auto p = pixel(e.exportRgba8(), 20, 20);
        EXPECT_EQ(p[0] == 0 && p[1] == 255, c.centreGreen) << c.fillStyle;
    }
    // A cross hatch colours some inside pixels but not all.
    e.importRgba8(solid(40, 40, 255, 255, 255));
    setField<&DrawAttributes::fillStyle>(e, 6);
    e.drawLine(4, 4, 36, 36, 0x000000, true, std::nullopt);
    const auto hatched = e.exportRgba8();
    int green = 0;
    for (int y = 8; y < 32; ++y)
        for (int x = 8; x < 32; ++x)
            green += pixel(hatched, x, y)[0] < 128;
    EXPECT_GT(green, 24);
    EXPECT_LT(green, 24 * 24 / 2);

    // Dashed lines leave gaps; the invisible style draws nothing.
    setField<&DrawAttributes::fillStyle>(e, 1);
    e.importRgba8(solid(60, 10, 255, 255, 255));
    setField<&DrawAttributes::style>(e, 1);
    e.drawLine(0, 5, 59, 5, 0x000000, std::nullopt, std::nullopt);
    const int dashed = inkCount(e.exportRgba8(), 0, 4, 60, 7);
    EXPECT_GT(dashed, 20);
    EXPECT_LT(dashed, 55);
    setField<&DrawAttributes::style>(e, 5);
    e.importRgba8(solid(60, 10, 255, 255, 255));
    e.drawLine(0, 5, 59, 5, 0x000000, std::nullopt, std::nullopt);
    EXPECT_EQ(inkCount(e.exportRgba8(), 0, 0, 60, 10), 0);
    EXPECT_THROW(setField<&DrawAttributes::style>(e, 9), ImagingError);

    // A wide pen: solid straddles the box's edge, inside solid stays within it.
    setField<&DrawAttributes::width>(e, 7);
    for (int style : {0, 6}) {
        setField<&DrawAttributes::style>(e, style);
        e.importRgba8(solid(40, 40, 255, 255, 255));
        e.drawLine(10, 10, 30, 30, 0x000000, true, std::nullopt);
        EXPECT_EQ(inkCount(e.exportRgba8(), 0, 0, 40, 9) > 0, style == 0) << style;
    }
}

TEST(Draw, XorModeTwiceRestores) {
    MagickEngine e;
    const Rgba8Image src = gradient(30, 30);
    e.importRgba8(src);
    setField<&DrawAttributes::mode>(e, 7);
    setField<&DrawAttributes::width>(e, 3);
    for (int i = 0; i < 2; ++i)
        e.drawLine(3, 3, 26, 26, 0x00FFFF, true, true);
    EXPECT_LE(maxDifference(e.exportRgba8(), src), 1);
    // Invert mode flips the pixels under the shape whatever the pen.
    setField<&DrawAttributes::mode>(e, 6);
    e.drawLine(0, 0, 29, 29, 0x123456, true, true);
    EXPECT_EQ(pixel(e.exportRgba8(), 15, 15)[2], 255 - 64);
}

TEST(Draw, RasterModesDrawThePixelsCopyModeDraws) {
    // Black on white in copy mode and inverting in mode 6 must touch the same pixels: no gaps in a
    // thin sloped line.
    MagickEngine e;
    std::vector<bool> copied, inverted;
    for (const int mode : {13, 6}) {
        e.importRgba8(solid(220, 40, 255, 255, 255));
        setField<&DrawAttributes::mode>(e, mode);
        e.drawLine(10, 10, 200, 20, 0x000000, std::nullopt, std::nullopt);
        const Rgba8Image img = e.exportRgba8();
        auto& touched = mode == 13 ? copied : inverted;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 220; ++x)
                touched.push_back(pixel(img, x, y)[0] != 255);
    }
    int differing = 0;
    for (size_t i = 0; i < copied.size(); ++i)
        differing += copied[i] != inverted[i];
    EXPECT_EQ(differing, 0);
    int emptyColumns = 0;
    for (int x = 10; x <= 200; ++x) {
        bool any = false;
        for (int y = 0; y < 40; ++y)
            any = any || inverted[size_t(y) * 220 + size_t(x)];
        emptyColumns += any ? 0 : 1;
    }
    EXPECT_EQ(emptyColumns, 0);
}

TEST(Draw, TextInTheCurrentFont) {
    MagickEngine e;
    e.importRgba8(solid(200, 60, 255, 255, 255));
    setField<&TextFont::name>(e, "Arial");
    setField<&TextFont::size>(e, 20);
    e.drawText(10, 10, "Hello", 0x000000);
    const auto img = e.exportRgba8();
    const int ink = inkCount(img, 10, 10, 110, 45);
    EXPECT_GT(ink, 60);
    // The text hangs from (x, y): nothing above it, nothing left of it.
    EXPECT_EQ(inkCount(img, 0, 0, 200, 9), 0);
    EXPECT_EQ(inkCount(img, 0, 0, 9, 60), 0);

    // Underline puts ink under the baseline where plain "Hello" has none.
    e.importRgba8(solid(200, 60, 255, 255, 255));
    setField<&TextFont::underline>(e, true);
    e.drawText(10, 10, "Hello", 0x000000);
    EXPECT_GT(inkCount(e.exportRgba8(), 10, 34, 110, 45), inkCount(img, 10, 34, 110, 45) + 30);
    setField<&TextFont::underline>(e, false);

    e.importRgba8(solid(200, 60, 255, 255, 255));
    setField<&TextFont::bold>(e, true);
    e.drawText(10, 10, "Hello", 0x000000);
    EXPECT_GT(inkCount(e.exportRgba8(), 10, 10, 130, 45), ink * 11 / 10);
}

// Columns of the image that hold any ink.
int inkColumns(const Rgba8Image& img) {
    int n = 0;
    for (int x = 0; x < img.width; ++x)
        n += inkCount(img, x, 0, x + 1, img.height) > 0;
    return n;
}

TEST(Draw, TextIsUtf8) {
    MagickEngine e;
    setField<&TextFont::size>(e, 30);
    auto width = [&](const std::string& text) {
        e.importRgba8(solid(200, 60, 255, 255, 255));
        e.drawText(5, 5, text, 0x000000);
        return inkColumns(e.exportRgba8());
    };
    // One glyph, not the two that the bytes would give as Latin-1.
    EXPECT_LE(width("\xC3\xA9"), width("e") + 2);
}

TEST(Draw, FontNamesResolveToInstalledFiles) {
    EXPECT_NE(resolveFontFile("Arial", false, false).find("LiberationSans-Regular"), std::string::npos);
    EXPECT_NE(resolveFontFile("Times New Roman", true, false).find("LiberationSerif-Bold"),
              std::string::npos);
    EXPECT_FALSE(resolveFontFile("MS Sans Serif", false, false).empty());
    EXPECT_FALSE(resolveFontFile("Verdana", false, true).empty());
    EXPECT_FALSE(resolveFontFile("DejaVu Sans", false, false).empty());
    EXPECT_FALSE(resolveFontFile("courier new", false, false).empty());
    // A font that is not installed is not silently replaced by another.
    EXPECT_TRUE(resolveFontFile("No Such Font 42", false, false).empty());
    MagickEngine e;
    e.importRgba8(solid(60, 20, 255, 255, 255));
    setField<&TextFont::name>(e, "No Such Font 42");
    try {
        e.drawText(2, 2, "x", 0);
        FAIL() << "no error";
    } catch (const ImagingError& err) {
        EXPECT_EQ(err.vbNumber(), 5);
    }
}

} // namespace
} // namespace qv::imaging::test
