// The forwarding members of FX on small images made in code, through MagickEngine: each operation
// changes the image as it promises.
#include "effects/inprocessclipboard.h"
#include "fxtestsupport.h"
#include "imaging/magickengine.h"

#include <QDir>

#include <cmath>
#include <functional>
#include <set>

#include "../sharedcorpus.h"

namespace qv::effects::test {
namespace {

using imaging::MagickEngine;
using imaging::Rgba8Image;

struct Rgb {
    uint8_t r, g, b;
};

Rgba8Image makeImage(int w, int h, const std::function<Rgb(int, int)>& colour) {
    Rgba8Image img{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = colour(x, y);
            uint8_t* p = &img.pixels[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
        }
    return img;
}

// A 16x12 picture whose every pixel differs from its neighbours: red by column, green by row.
Rgba8Image gradient() {
    return makeImage(16, 12, [](int x, int y) { return Rgb{uint8_t(x * 16), uint8_t(y * 20), 77}; });
}

Rgb pixel(const Rgba8Image& img, int x, int y) {
    const uint8_t* p = &img.pixels[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
}

bool operator==(const Rgb& a, const Rgb& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

struct MagickFx : FxOn<MagickEngine> {
    explicit MagickFx(const Rgba8Image& start = gradient()) { engine->importRgba8(start); }
    Rgba8Image image() { return engine->exportRgba8(); }
};

TEST(FxMagickTest, NegateInvertsAndTwiceRestores) {
    MagickFx fx;
    const Rgba8Image before = fx.image();
    fx.call(u"Negate");
    const Rgba8Image once = fx.image();
    EXPECT_EQ(pixel(once, 3, 2).r, 255 - pixel(before, 3, 2).r);
    EXPECT_EQ(pixel(once, 3, 2).b, 255 - 77);
    fx.call(u"negate");
    EXPECT_EQ(fx.image().pixels, before.pixels);
}

TEST(FxMagickTest, FlipReversesRowsAndMirrorReversesColumns) {
    MagickFx fx;
    const Rgba8Image before = fx.image();
    fx.call(u"Flip");
    Rgba8Image after = fx.image();
    for (int y = 0; y < before.height; ++y)
        EXPECT_TRUE(pixel(after, 5, y) == pixel(before, 5, before.height - 1 - y)) << y;
    fx.call(u"Flip");
    fx.call(u"Mirror");
    after = fx.image();
    for (int x = 0; x < before.width; ++x)
        EXPECT_TRUE(pixel(after, x, 4) == pixel(before, before.width - 1 - x, 4)) << x;
}

TEST(FxMagickTest, BlurLowersEdgeContrast) {
    MagickFx fx(makeImage(20, 10, [](int x, int) { return x < 10 ? Rgb{0, 0, 0} : Rgb{255, 255, 255}; }));
    const auto edge = [](const Rgba8Image& img) {
        return int(pixel(img, 10, 5).r) - int(pixel(img, 9, 5).r);
    };
    EXPECT_EQ(edge(fx.image()), 255);
    fx.call(u"Blur");
    EXPECT_LT(edge(fx.image()), 200);
    EXPECT_GT(edge(fx.image()), 0);
}

TEST(FxMagickTest, GeometryMembersGiveTheAskedSize) {
    struct Case {
        const char16_t* member;
        std::vector<Variant> args;
        int width, height;
    };
    const Case cases[] = {
        {u"Crop", {num(2), num(3), num(5), num(4)}, 5, 4},
        {u"Resize", {num(7), num(30)}, 7, 30},
        {u"PICResize", {num(32), num(24)}, 32, 24},
        {u"ResizeAspect", {num(8), num(8)}, 8, 6},
        {u"ResizePercent", {num(50)}, 8, 6},
        {u"Rotate", {num(90)}, 12, 16},
    };
    for (const auto& c : cases) {
        MagickFx fx;
        fx.call(c.member, c.args);
        const Rgba8Image img = fx.image();
        EXPECT_EQ(img.width, c.width) << vbs::toUtf8(vbs::String(c.member));
        EXPECT_EQ(img.height, c.height) << vbs::toUtf8(vbs::String(c.member));
        EXPECT_EQ(fx.get(u"ImagWidth").int32Value(), c.width) << vbs::toUtf8(vbs::String(c.member));
    }
    MagickFx fx;
    fx.call(u"Crop", {num(2), num(3), num(5), num(4)});
    EXPECT_TRUE(pixel(fx.image(), 0, 0) == pixel(gradient(), 2, 3));
}

TEST(FxMagickTest, ColorSeparationLeavesOneGreyPlane) {
    MagickFx fx(makeImage(4, 4, [](int, int) { return Rgb{200, 100, 50}; }));
    fx.call(u"ColorSeparation", {num(1 - 1)}); // RGB, red plane
    Rgb p = pixel(fx.image(), 1, 1);
    EXPECT_NEAR(p.r, 200, 1);
    EXPECT_TRUE(p.r == p.g && p.g == p.b);

    MagickFx blue(makeImage(4, 4, [](int, int) { return Rgb{200, 100, 50}; }));
    blue.call(u"ColorSeparation", {num(2)});
    EXPECT_NEAR(pixel(blue.image(), 2, 2).g, 50, 1);
}

TEST(FxMagickTest, UndoAndTheInProcessClipboard) {
    MagickFx fx;
    const Rgba8Image before = fx.image();
    fx.call(u"Brightness", {num(30)});
    EXPECT_GT(pixel(fx.image(), 1, 1).b, 77);
    fx.call(u"Undo");
    EXPECT_EQ(fx.image().pixels, before.pixels);

    processClipboard().clear();
    fx.call(u"Copy");
    fx.engine->importRgba8(makeImage(3, 3, [](int, int) { return Rgb{1, 2, 3}; }));
    fx.call(u"Paste");
    EXPECT_EQ(fx.image().pixels, before.pixels);
}

TEST(FxMagickTest, MatrixTakesItsIntensityAndDivisorFromTheRightArguments) {
    MagickFx fx(makeImage(6, 6, [](int, int) { return Rgb{100, 60, 20}; }));
    // inten 10, divr 2, the identity kernel times 4: every sample becomes v * 4 / 2 + 10.
    fx.call(u"Matrix",
            {num(10), num(2), num(0), num(0), num(0), num(0), num(4), num(0), num(0), num(0), num(0)});
    EXPECT_TRUE(pixel(fx.image(), 3, 3) == (Rgb{210, 130, 50}));

    MagickFx blocks(makeImage(4, 2, [](int x, int) { return x < 2 ? Rgb{0, 0, 0} : Rgb{200, 100, 50}; }));
    blocks.call(u"Mosaic", {num(4)});
    EXPECT_TRUE(pixel(blocks.image(), 0, 0) == (Rgb{100, 50, 25}));
}

TEST(FxMagickTest, DrawingChangesThePixelsItCovers) {
    MagickFx fx(makeImage(40, 30, [](int, int) { return Rgb{255, 255, 255}; }));
    fx.call(u"DrawWidth", {num(3)});
    fx.call(u"DrawLine", {num(0), num(15), num(39), num(15), num(255)}); // red
    Rgba8Image img = fx.image();
    EXPECT_GT(pixel(img, 20, 15).r, 200);
    EXPECT_LT(pixel(img, 20, 15).g, 60);
    EXPECT_TRUE(pixel(img, 20, 2) == (Rgb{255, 255, 255}));

    fx.call(u"Font", {text(u"Arial"), num(14), Variant::missing(), Variant::fromBool(true)});
    fx.call(u"DrawText", {num(2), num(0), text(u"Hi"), num(0)});
    img = fx.image();
    int dark = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            dark += pixel(img, x, y).g < 128;
    EXPECT_GT(dark, 5);
}

TEST(FxMagickTest, EngineErrorsReachTheScriptWithSourceFx) {
    MagickFx fx;
    const vbs::ScriptError bad = fx.errorOf([&] { fx.call(u"ColorSeparation", {num(3)}); });
    EXPECT_EQ(bad.number(), 0); // a valid type: model 1
    const vbs::ScriptError crop = fx.errorOf([&] { fx.call(u"Crop", {num(50), num(50), num(5), num(5)}); });
    EXPECT_EQ(crop.number(), 5);
    EXPECT_EQ(crop.source(), u"FX");
    const vbs::ScriptError load = fx.errorOf([&] { fx.let(u"filename", text(u"\\no\\such\\photo.jpg")); });
    EXPECT_TRUE(load.number() == 53 || load.number() == 76) << load.number();
    EXPECT_NE(vbs::toUtf8(load.description()).find("\\no\\such\\photo.jpg"), std::string::npos);
    EXPECT_EQ(fx.image().width, 16); // the image stays
}

TEST(FxMagickTest, ARefusedSettingLeavesTheWholeSettingAsItWas) {
    MagickFx fx;
    fx.call(u"Font", {text(u"Verdana"), num(20), num(-1)});
    EXPECT_EQ(fx.errorOf([&] { fx.call(u"Font", {text(u"Courier New"), num(5000)}); }).number(), 5);
    EXPECT_EQ(fx.engine->font(), (imaging::TextFont{"Verdana", 20, false, true, false, false}));

    fx.call(u"Area", {Variant::fromBool(false), num(1), num(2), num(3), num(4)});
    EXPECT_EQ(fx.errorOf([&] {
                    fx.call(u"Area", {Variant::fromBool(true), num(9), num(9), num(-1)});
                }).number(),
              5);
    EXPECT_EQ(fx.engine->processingArea(), (imaging::ProcessingArea{false, 1, 2, 3, 4}));
    EXPECT_EQ(fx.get(u"IPAreaX").int16Value(), 1);

    EXPECT_EQ(fx.errorOf([&] { fx.let(u"SaveLJPPrediction", num(9)); }).number(), 5);
    EXPECT_EQ(fx.get(u"SaveLJPPrediction").int16Value(), 1);
}

} // namespace
} // namespace qv::effects::test

namespace qv::effects::test {
namespace {

// A damaged file either loads or raises an error a script can report: one of the imaging numbers,
// Source "FX" and the file's "\" path in the description. The pixels are touched too, since a
// deferred decode may find the damage only then.
TEST(FxBadInputTest, DamagedFilesRaiseErrorsNamingTheFile) {
    QV_REQUIRE_SHARED("corpus");
    const QDir bad(QStringLiteral(QV_SHARED_DIR "/corpus/bad"));
    const QStringList files = bad.entryList({QStringLiteral("*-*")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    const std::set<int> numbers{5, 7, 53, 61, 70, 75, 76, 321};
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        FxOn<MagickEngine> fx;
        QString path = bad.filePath(name);
        path.replace(QLatin1Char('/'), QLatin1Char('\\'));
        const vbs::ScriptError e = fx.errorOf([&] {
            fx.let(u"filename", Variant::fromString(path.toStdU16String()));
            fx.call(u"Negate");
        });
        if (e.number() == 0) continue;
        EXPECT_TRUE(numbers.count(e.number())) << e.number();
        EXPECT_EQ(e.source(), u"FX");
        EXPECT_NE(e.description().find(path.toStdU16String()), vbs::String::npos)
            << vbs::toUtf8(e.description());
    }
}

} // namespace
} // namespace qv::effects::test
