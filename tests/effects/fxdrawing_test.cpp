// FX drawing and text: the font's six parts, attribute conversions and the optional arguments of the
// drawing members, checked on a recording engine.
#include "fxtestsupport.h"
#include "recordingengine.h"

namespace qv::effects::test {
namespace {

using Calls = std::vector<std::string>;

// The six parts of a font as a line, to compare whole fonts.
std::string fontOf(const RecordingEngine& engine) {
    const TextFont f = engine.font();
    return f.name + " " + std::to_string(f.size) + (f.bold ? " bold" : "") + (f.italic ? " italic" : "") +
           (f.underline ? " underline" : "") + (f.strikethrough ? " strikethrough" : "");
}

TEST(FxFontTest, EveryCallSetsAllSixParts) {
    FxOn<RecordingEngine> fx;
    fx.call(u"Font", {text(u"Times New Roman"), num(24), Variant::missing(), Variant::fromBool(true)});
    EXPECT_EQ(fontOf(*fx.engine), "Times New Roman 24 bold");

    fx.call(u"Font", {text(u"Courier New"), num(9), num(-1), num(-1), num(-1), num(-1)});
    EXPECT_EQ(fontOf(*fx.engine), "Courier New 9 bold italic underline strikethrough");
    fx.call(u"Font", {text(u"Verdana")}); // the rest takes the defaults, whatever was set before
    EXPECT_EQ(fontOf(*fx.engine), "Verdana 12");

    fx.call(u"Font", {text(u"Courier New"), num(9), num(-1)});
    fx.call(u"Font");
    EXPECT_EQ(fontOf(*fx.engine), "Arial 12");
    EXPECT_TRUE(fx.engine->calls.empty()) << "settings are no operations";
}

TEST(FxAttributeTest, AttributesAreWrittenConverted) {
    FxOn<RecordingEngine> fx;
    fx.call(u"DrawFillColor", {text(u"255")});
    EXPECT_EQ(fx.engine->drawAttributes().fillColor, 255);
    EXPECT_EQ(fx.errorOf([&] { fx.call(u"DrawFillColor", {text(u"red")}); }).number(), 13);
    EXPECT_EQ(fx.engine->drawAttributes().fillColor, 255);

    fx.call(u"DrawWidth", {num(3.5)});
    fx.call(u"DrawMode", {num(7)});
    fx.call(u"DrawStyle", {text(u"2")});
    fx.call(u"DrawFillStyle", {num(0)});
    const DrawAttributes d = fx.engine->drawAttributes();
    EXPECT_EQ(std::vector<int32_t>({d.width, d.mode, d.style, d.fillStyle, d.fillColor}),
              std::vector<int32_t>({4, 7, 2, 0, 255}));
    EXPECT_EQ(fx.errorOf([&] { fx.call(u"DrawWidth", {num(70000)}); }).number(), 6);
}

TEST(FxDrawTest, LeftOutOptionalsReachTheEngineAsNotGiven) {
    struct Case {
        const char16_t* member;
        std::vector<Variant> args;
        std::string expected;
    };
    const Case cases[] = {
        {u"DrawText", {num(1), num(2), text(u"Hi")}, "drawText(1,2,\"Hi\",-)"},
        {u"DrawText", {num(1), num(2), num(3), text(u"255")}, "drawText(1,2,\"3\",255)"},
        {u"DrawLine", {num(0), num(0), num(9), num(9)}, "drawLine(0,0,9,9,-,-,-)"},
        {u"DrawLine",
         {num(0), num(0), num(9), num(9), num(255), num(-1), num(0)},
         "drawLine(0,0,9,9,255,true,false)"},
        {u"DrawCircle", {num(5), num(5), num(3), Variant::missing(), num(0.5)}, "drawCircle(5,5,3,-,0.5d)"},
        {u"DrawArc", {num(1), num(2), num(3), num(4), num(5), num(6)}, "drawArc(1,2,3,4,5,6,-)"},
        {u"DrawPie", {num(1), num(2), num(3), num(4), num(5), num(6), num(0)}, "drawPie(1,2,3,4,5,6,0)"},
        {u"DrawRoundRect", {num(1), num(2), num(3), num(4), num(5), num(6)}, "drawRoundRect(1,2,3,4,5,6,-)"},
        {u"DrawCurve",
         {num(1), num(2), num(3), num(4), num(5), num(6), num(7), num(8), num(9)},
         "drawCurve(1,2,3,4,5,6,7,8,9)"},
        {u"DrawPolygon", {num(1), num(2), num(3), num(4)}, "drawPolygon(1,2,3,4,-,-,-,-,-,-,-,-,-)"},
        {u"DrawPolygon",
         {num(1), num(2), num(3), num(4), num(5), num(6), Variant::missing(), Variant::missing(),
          Variant::missing(), Variant::missing(), Variant::missing(), Variant::missing(), num(65280)},
         "drawPolygon(1,2,3,4,5,6,-,-,-,-,-,-,65280)"},
        {u"CaptureWindow", {num(77)}, "captureWindow(77)"},
    };
    for (const auto& c : cases) {
        FxOn<RecordingEngine> fx;
        fx.engine->setWindowCapture(nullptr);
        fx.call(c.member, c.args);
        EXPECT_EQ(fx.engine->last(), c.expected) << vbs::toUtf8(vbs::String(c.member));
    }
}

TEST(FxDrawTest, CaptureWindowRaisesAClearErrorInConsoleMode) {
    FxOn<RecordingEngine> fx; // the engine object installed the console defaults
    const vbs::ScriptError e = fx.errorOf([&] { fx.call(u"CaptureWindow", {num(1)}); });
    EXPECT_EQ(e.number(), 5);
    EXPECT_EQ(e.source(), u"FX");
    EXPECT_NE(vbs::toUtf8(e.description()).find("console mode"), std::string::npos);
}

} // namespace
} // namespace qv::effects::test
