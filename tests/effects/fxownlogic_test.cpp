// FX members with logic of their own and the converting members, checked by the calls they make on a
// recording engine.
#include "fxtestsupport.h"
#include "recordingengine.h"

namespace qv::effects::test {
namespace {

using Calls = std::vector<std::string>;

struct FitCase {
    int width, height;
    double maxWidth, maxHeight;
    std::optional<bool> stretch;
    Calls expected;
};

// Every forwarding member reaches the engine method of the same name with its arguments in order.
TEST(FxForwardingTest, EachMemberCallsItsOwnEngineMethod) {
    const std::pair<const char16_t*, const char*> members[] = {
        {u"AutoContrast", "autoContrast"},
        {u"Blur", "blur"},
        {u"Diffuse", "diffuse"},
        {u"Dilate", "dilate"},
        {u"Emboss", "emboss"},
        {u"Equalize", "equalize"},
        {u"Erode", "erode"},
        {u"Flip", "flip"},
        {u"Median", "median"},
        {u"Mirror", "mirror"},
        {u"Negate", "negate"},
        {u"Outline", "outline"},
        {u"Copy", "copy"},
        {u"Paste", "paste"},
        {u"Undo", "undo"},
        {u"SaveFile", "saveFile"},
        {u"Brightness", "brightness"},
        {u"Blend", "blend"},
        {u"Mosaic", "mosaic"},
        {u"Posterize", "posterize"},
        {u"Sharpen", "sharpen"},
        {u"Soften", "soften"},
        {u"Solarize", "solarize"},
        {u"Parabolic", "parabolic"},
        {u"Pinch", "pinch"},
        {u"Resample", "resample"},
        {u"Resize", "resize"},
        {u"PICResize", "picResize"},
        {u"Twist", "twist"},
        {u"Tile", "tile"},
        {u"Noise", "noise"},
        {u"Perspective", "perspective"},
        {u"Buttonize", "buttonize"},
        {u"AdjustHSL", "adjustHSL"},
        {u"ColorDepth", "colorDepth"},
        {u"MBlur", "mBlur"},
        {u"Ripple", "ripple"},
        {u"AdjustRGB", "adjustRGB"},
        {u"Crop", "crop"},
        {u"PWarp", "pWarp"},
    };
    for (const auto& [member, method] : members) {
        FxOn<RecordingEngine> fx;
        fx.engine->setFileWriter(nullptr);
        // As many arguments 1, 2, 3... as the member takes: one more is a wrong argument count.
        std::vector<Variant> args;
        std::string expected = std::string(method) + "(";
        while (fx.errorOf([&] { fx.call(member, args); }).number() == 450) {
            expected += (args.empty() ? "" : ",") + std::to_string(args.size() + 1);
            args.push_back(num(double(args.size() + 1)));
        }
        EXPECT_EQ(fx.engine->last(), expected + ")") << vbs::toUtf8(vbs::String(member));
        EXPECT_EQ(fx.engine->calls.size(), 1u) << vbs::toUtf8(vbs::String(member));
        args.push_back(num(0));
        EXPECT_EQ(fx.errorOf([&] { fx.call(member, args); }).number(), 450)
            << vbs::toUtf8(vbs::String(member));
    }
}

TEST(FxResizeTest, ResizeAspectFitsTheBoxKeepingTheAspectRatio) {
    const FitCase cases[] = {
        {1600, 1200, 800, 600, std::nullopt, {"picResize(800,600)"}},
        {1200, 1600, 800, 600, std::nullopt, {"picResize(450,600)"}}, // portrait
        {400, 300, 800, 600, std::nullopt, {}},                       // never enlarged by default
        {400, 300, 800, 600, false, {}},
        {400, 300, 800, 600, true, {"picResize(800,600)"}},
        {250, 100, 100, 100, std::nullopt, {"picResize(100,40)"}},
        {300, 200, 150, 50, std::nullopt, {"picResize(75,50)"}}, // width fits first, then height decides
        // One side rounds past the image (11 > 10) while the other does not (4.4 -> 4): the second
        // pass fits into the box narrowed to the image's width.
        {10, 4, 11, 10, std::nullopt, {"picResize(10,4)"}},
        {101, 51, 50, 26, std::nullopt, {"picResize(50,25)"}},
        {100, 100, 50.5, 49.5, std::nullopt, {"picResize(50,50)"}}, // Long arguments round half to even
        {1000, 4, 100, 100, std::nullopt, {"picResize(100,1)"}},    // 0.4 rows keep one row
        {4, 1000, 100, 100, std::nullopt, {"picResize(1,100)"}},
    };
    for (const auto& c : cases) {
        FxOn<RecordingEngine> fx;
        fx.engine->imageWidth = c.width;
        fx.engine->imageHeight = c.height;
        std::vector<Variant> args{num(c.maxWidth), num(c.maxHeight)};
        if (c.stretch) args.push_back(Variant::fromBool(*c.stretch));
        fx.call(u"ResizeAspect", args);
        EXPECT_EQ(fx.engine->calls, c.expected)
            << c.width << "x" << c.height << " into " << c.maxWidth << "x" << c.maxHeight;
    }
}

TEST(FxResizeTest, ResizePercentScalesThroughTheFit) {
    struct Case {
        int width, height, percent;
        Calls expected;
    };
    const Case cases[] = {
        {101, 51, 50, {"picResize(50,25)"}}, // asks for 50x26; the fit gives 50x25
        {100, 50, 200, {}},                  // never enlarges
        {640, 480, 25, {"picResize(160,120)"}},
        {3, 3, 50, {"picResize(2,2)"}}, // nearest(1.5) = 2
        {1000, 4, 10, {"picResize(100,1)"}},
    };
    for (const auto& c : cases) {
        FxOn<RecordingEngine> fx;
        fx.engine->imageWidth = c.width;
        fx.engine->imageHeight = c.height;
        fx.call(u"ResizePercent", {num(c.percent)});
        EXPECT_EQ(fx.engine->calls, c.expected) << c.width << "x" << c.height << " at " << c.percent << "%";
    }
}

TEST(FxResizeTest, SizesOutsideIntegerAndEmptyImagesRaiseErrorsWithoutResizing) {
    struct Case {
        int width, height;
        const char16_t* member;
        std::vector<Variant> args;
        int error;
    };
    const Case cases[] = {
        {40000, 100, u"ResizeAspect", {num(800), num(600)}, 6}, // width beyond 16 bits
        {400, 300, u"ResizeAspect", {num(40000), num(30000), Variant::fromBool(true)}, 6},
        {0, 0, u"ResizeAspect", {num(800), num(600)}, 11}, // nothing loaded
        {0, 0, u"ResizePercent", {num(50)}, 11},
        {400, 300, u"ResizePercent", {num(40000)}, 6}, // the argument is an Integer
    };
    for (const auto& c : cases) {
        FxOn<RecordingEngine> fx;
        fx.engine->imageWidth = c.width;
        fx.engine->imageHeight = c.height;
        EXPECT_EQ(fx.errorOf([&] { fx.call(c.member, c.args); }).number(), c.error)
            << vbs::toUtf8(vbs::String(c.member)) << " on " << c.width << "x" << c.height;
        EXPECT_TRUE(fx.engine->calls.empty());
    }
}

TEST(FxColourTest, ColorizeDesaturatesThenTintsByTheColoursComponents) {
    const std::pair<double, Calls> cases[] = {
        {255, {"adjustHSL(0,-100,0)", "adjustRGB(1,255,0,0)"}},
        {16711680, {"adjustHSL(0,-100,0)", "adjustRGB(1,0,0,255)"}},
        {0x336699, {"adjustHSL(0,-100,0)", "adjustRGB(1,153,102,51)"}},
        {-1, {"adjustHSL(0,-100,0)", "adjustRGB(1,255,255,255)"}},
    };
    for (const auto& [colour, expected] : cases) {
        FxOn<RecordingEngine> fx;
        fx.call(u"Colorize", {num(colour)});
        EXPECT_EQ(fx.engine->calls, expected) << colour;
    }
}

TEST(FxColourTest, ColorSeparationPicksModelAndPlane) {
    const std::pair<int, Calls> cases[] = {
        {0, {"separate(0)", "separatedPlane(0)", "setImageHandle(100)"}},
        {4, {"separate(1)", "separatedPlane(1)", "setImageHandle(101)"}},
        {8, {"separate(2)", "separatedPlane(2)", "setImageHandle(102)"}},
        {11, {"separate(3)", "separatedPlane(2)", "setImageHandle(102)"}},
        {12, {"separate(3)", "separatedPlane(3)", "setImageHandle(103)"}},
        {13, {}},
        {-1, {}},
    };
    for (const auto& [type, expected] : cases) {
        FxOn<RecordingEngine> fx;
        fx.call(u"ColorSeparation", {num(type)});
        EXPECT_EQ(fx.engine->calls, expected) << type;
    }
}

TEST(FxFilterTest, MatrixPassesKernelThenDivisorThenIntensity) {
    FxOn<RecordingEngine> fx;
    std::vector<Variant> args;
    for (int v : {5, 1, 0, -1, 0, -1, 5, -1, 0, -1, 0})
        args.push_back(num(v));
    fx.call(u"Matrix", args);
    EXPECT_EQ(fx.engine->last(), "matrix(\"0 -1 0 -1 5 -1 0 -1 0 0\",1,5)");
}

TEST(FxConversionTest, ArgumentsReachTheEngineConverted) {
    struct Case {
        const char16_t* member;
        std::vector<Variant> args;
        std::string expected;
    };
    const Case cases[] = {
        {u"Gamma", {num(1.5)}, "gamma(2f)"},
        {u"Gamma", {num(2.5)}, "gamma(2f)"}, // halves to the even neighbour
        {u"Rotate", {num(45)}, "rotate(45d)"},
        {u"Swirl", {text(u"30")}, "swirl(30d)"},
        {u"ReplaceColors", {text(u"255"), num(1.5), num(3)}, "replaceColors(255,2,3)"},
        {u"Brightness", {text(u" -20 ")}, "brightness(-20)"},
        {u"Resize", {num(10.5), num(11.5)}, "resize(10,12)"},
        {u"CropBorder", {num(2.5), num(1)}, "cropBorder(2.5f,1)"},
        {u"PWarp",
         {num(1), num(2), num(3), num(4), num(5), num(6), num(7), num(8)},
         "pWarp(1,2,3,4,5,6,7,8)"},
        {u"AutoCrop", {num(1.5)}, "autoCrop(1.5f,-,-)"},
        {u"AutoCrop", {num(1), text(u"16777215"), num(4)}, "autoCrop(1f,16777215,4)"},
        {u"Merge", {Variant::fromBool(true)}, "merge(true,-,-,-,-,-,-)"},
        {u"Merge",
         {num(0), text(u"\\tmp\\logo.png"), num(5), num(6)},
         "merge(false,\"/tmp/logo.png\",5,6,-,-,-)"},
        {u"Merge", {num(0), text(u""), Variant::missing(), num(6)}, "merge(false,\"\",-,6,-,-,-)"},
    };
    for (const auto& c : cases) {
        FxOn<RecordingEngine> fx;
        fx.call(c.member, c.args);
        EXPECT_EQ(fx.engine->last(), c.expected) << vbs::toUtf8(vbs::String(c.member));
    }
}

TEST(FxConversionTest, UnconvertibleArgumentsFailBeforeTheEngineIsCalled) {
    struct Case {
        const char16_t* member;
        std::vector<Variant> args;
        int error;
    };
    const Case cases[] = {
        {u"ReplaceColors", {num(1), text(u"red"), num(3)}, 13},
        {u"ReplaceColors", {num(1), num(2), num(3e10)}, 6},
        {u"Rotate", {num(40000)}, 6},
        {u"Gamma", {text(u"bright")}, 13},
        {u"Mosaic", {}, 450}, // argument count
        {u"AutoCrop", {num(1), text(u"white")}, 13},
    };
    for (const auto& c : cases) {
        FxOn<RecordingEngine> fx;
        EXPECT_EQ(fx.errorOf([&] { fx.call(c.member, c.args); }).number(), c.error)
            << vbs::toUtf8(vbs::String(c.member));
        EXPECT_TRUE(fx.engine->calls.empty());
    }
}

TEST(FxConversionTest, ConvertingNeverChangesTheCallersVariable) {
    FxOn<RecordingEngine> fx;
    Variant g = num(1.5);
    std::vector<vbs::ArgSlot> slots{vbs::ArgSlot::byRef(g)};
    fx.fx->invoke(fx.fx->findMember(u"gamma"), vbs::InvokeKind::Method, slots);
    EXPECT_EQ(fx.engine->last(), "gamma(2f)");
    EXPECT_EQ(g.type(), vbs::VT_DOUBLE);
    EXPECT_EQ(g.doubleValue(), 1.5);
}

} // namespace
} // namespace qv::effects::test
