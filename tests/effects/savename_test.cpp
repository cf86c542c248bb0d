// The save-name edits of FX: prefix and extension on the "\" paths scripts use.
#include "fxtestsupport.h"
#include "recordingengine.h"

namespace qv::effects::test {
namespace {

struct ExtensionCase {
    const char16_t* name;
    const char16_t* extension;
    const char16_t* expected;
};

TEST(SaveNameTest, ExtensionIsReplacedAtTheFirstDotOfDistances45326) {
    const ExtensionCase cases[] = {
        {u"D:\\pics\\img.jpeg", u"png", u"D:\\pics\\img.png"}, // distance 5
        {u"D:\\pics\\img.jpg", u".bmp", u"D:\\pics\\img.bmp"}, // dots of the argument dropped
        {u"D:\\pics\\img", u"gif", u"D:\\pics\\img.gif"},      // nothing to replace: appended
        {u"a.bc.d", u"png", u"a.png"},                         // distance 5 before distance 2
        {u"x.tar.gz", u"png", u"x.tar.png"},                   // distance 3
        {u"p.x", u"tif", u"p.tif"},                            // distance 2
        {u"c:\\a.tiffs", u"jpg", u"c:\\a.jpg"},                // distance 6
        {u"c:\\a.tiffsx", u"jpg", u"c:\\a.tiffsx.jpg"},        // a dot 7 from the end is not looked at
        {u"img.jpg", u"", u"img."},
        {u"img.jpg", u"...", u"img."},
        {u"", u"png", u".png"},
        {u".abcd", u"png", u".png"}, // the dot at distance 5 is the first character: allowed
    };
    for (const auto& c : cases) {
        FxOn<RecordingEngine> fx;
        fx.let(u"SaveFileName", text(c.name));
        fx.call(u"SaveFileNameExtension", {text(c.extension)});
        EXPECT_EQ(fx.get(u"SaveFileName").stringValue(), vbs::String(c.expected))
            << vbs::toUtf8(vbs::String(c.name)) << " + " << vbs::toUtf8(vbs::String(c.extension));
    }
}

TEST(SaveNameTest, ADotBeforeTheStartOfAShortNameIsAnInvalidArgument) {
    for (const char16_t* name : {u".ab", u".a", u"."}) {
        FxOn<RecordingEngine> fx;
        fx.let(u"SaveFileName", text(name));
        const vbs::ScriptError e = fx.errorOf([&] { fx.call(u"SaveFileNameExtension", {text(u"png")}); });
        EXPECT_EQ(e.number(), 5) << vbs::toUtf8(vbs::String(name));
        EXPECT_EQ(e.source(), u"FX");
        EXPECT_EQ(fx.get(u"SaveFileName").stringValue(), vbs::String(name));
    }
}

TEST(SaveNameTest, PrefixGoesBeforeTheFileNamePart) {
    FxOn<RecordingEngine> fx;
    fx.let(u"SaveFileName", text(u"C:\\Photos\\a.jpg"));
    fx.call(u"SaveFileNameAddPrefix", {text(u"new_")});
    EXPECT_EQ(fx.get(u"SaveFileName").stringValue(), u"C:\\Photos\\new_a.jpg");
    // The engine holds the native form of the same path.
    EXPECT_EQ(fx.engine->saveOptions().fileName, "C:/Photos/new_a.jpg");

    fx.let(u"SaveFileName", text(u"\\home\\me\\b.png"));
    fx.call(u"SaveFileNameAddPrefix", {text(u"a_")});
    fx.call(u"SaveFileNameAddPrefix", {text(u"b_")});
    EXPECT_EQ(fx.get(u"SaveFileName").stringValue(), u"\\home\\me\\b_a_b.png");

    fx.let(u"SaveFileName", text(u""));
    fx.call(u"SaveFileNameAddPrefix", {text(u"new_")});
    EXPECT_EQ(fx.get(u"SaveFileName").stringValue(), u"\\new_");

    fx.let(u"SaveFileName", text(u"plain.jpg"));
    fx.call(u"SaveFileNameAddPrefix", {text(u"t_")});
    EXPECT_EQ(fx.get(u"SaveFileName").stringValue(), u"\\t_plain.jpg");
}

} // namespace
} // namespace qv::effects::test
