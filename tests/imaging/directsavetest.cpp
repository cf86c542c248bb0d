// Direct saves of JPEGs not yet decoded (desaturation and text recorded, then JPEG or WebP written from
// libjpeg's decode in 8 bits) against the GraphicsMagick path: the same file, byte for byte.
#include "enginetestutil.h"

#include <functional>

namespace qv::imaging::test {
namespace {

namespace fs = std::filesystem;

using Script = std::function<void(MagickEngine&)>;

void desaturate(MagickEngine& e) {
    e.adjustHSL(0, -100, 0);
}
void mark(MagickEngine& e, int32_t colour) {
    setField<&TextFont::name>(e, "Arial");
    setField<&TextFont::size>(e, std::max(8, std::min(e.facts().width, e.facts().height) / 30));
    setField<&TextFont::bold>(e, true);
    e.drawText(5, e.facts().height - 30, "(c) Quorvex sample", colour);
}

// Runs the script on the photo with the direct paths on or off and returns the saved file.
std::vector<uint8_t> run(const std::string& photo, bool direct, const Script& script, int type,
                         const std::string& out) {
    MagickEngine e;
    e.setDirectJpeg(direct);
    e.setUndoKept(false);
    e.setInitSetting(InitSetting::DeferredDecode, true);
    e.load(photo);
    script(e);
    setField<&SaveOptions::fileName>(e, out);
    setField<&SaveOptions::fileType>(e, type);
    e.saveFile();
    return readBytes(out);
}

struct Case {
    const char* name;
    Script script;
    int type;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"grey copy",
         [](MagickEngine& e) {
             desaturate(e);
             setField<&SaveOptions::jpgGrayscale>(e, true);
         },
         FormatJpeg},
        {"desaturated colour JPEG", desaturate, FormatJpeg},
        {"white text", [](MagickEngine& e) { mark(e, 0xFFFFFF); }, FormatJpeg},
        {"two texts crossing, progressive",
         [](MagickEngine& e) {
             mark(e, 0xFFFFFF);
             setField<&TextFont::italic>(e, true);
             e.drawText(20, e.facts().height - 40, "overlapping", 0x2040C0);
             e.drawText(e.facts().width - 30, 2, "cut at the edge", 0x000000);
             setField<&SaveOptions::jpgProgressive>(e, true);
         },
         FormatJpeg},
        // Text and desaturation together take GM's way (GM rounds between them in 16 bits).
        {"text then grey copy",
         [](MagickEngine& e) {
             mark(e, 0x3080F0);
             desaturate(e);
             setField<&SaveOptions::jpgGrayscale>(e, true);
             setField<&SaveOptions::jpgLumFactor>(e, 75);
         },
         FormatJpeg},
        // Coloured text after the desaturation: not grey any more, the greyscale save takes GM's way.
        {"grey copy with red text",
         [](MagickEngine& e) {
             desaturate(e);
             mark(e, 0x0000FF);
             setField<&SaveOptions::jpgGrayscale>(e, true);
         },
         FormatJpeg},
        {"WebP", [](MagickEngine& e) { setField<&SaveOptions::jpgLumFactor>(e, 80); }, FormatWebp},
        {"desaturated WebP",
         [](MagickEngine& e) {
             desaturate(e);
             desaturate(e);
         },
         FormatWebp},
        {"WebP with text", [](MagickEngine& e) { mark(e, 0xFFFFFF); }, FormatWebp},
    };
    return all;
}

// All cases, or (on camera photos, whose EXIF, ICC and orientations are the real thing) the greyscale
// copy and the watermark only.
void expectSameFiles(const std::string& photo, const TempDir& dir, bool all = true) {
    SCOPED_TRACE(photo);
    for (const Case& c : cases()) {
        if (!all && c.name != std::string("grey copy") && c.name != std::string("white text")) continue;
        SCOPED_TRACE(c.name);
        const auto gm = run(photo, false, c.script, c.type, dir.file("gm.out"));
        const auto direct = run(photo, true, c.script, c.type, dir.file("direct.out"));
        EXPECT_TRUE(gm == direct) << gm.size() << " against " << direct.size() << " bytes";
    }
}

TEST(DirectSave, WritesTheFileOfTheGraphicsMagickPath) {
    TempDir dir;
    for (const int orientation : {1, 6, 3}) {
        const std::string photo = dir.file("o" + std::to_string(orientation) + ".jpg");
        writeBytes(photo, colourJpeg(333, 250, orientation, 0xFF));
        expectSameFiles(photo, dir);
    }
    const std::string photos = kShared + "/photos";
    if (!fs::is_directory(photos)) GTEST_SKIP() << "shared photos not present: " << photos;
    for (const auto& entry : fs::directory_iterator(photos))
        if (entry.path().extension() == ".jpg" && entry.path().filename() != "example-candidate.jpg")
            expectSameFiles(entry.path().string(), dir, false);
}

// Anything else after a recorded operation decodes through GM and does the recorded ones first; the
// facts stay those of the photo.
TEST(DirectSave, RecordedOperationsAreDoneBeforeAnyOther) {
    TempDir dir;
    const std::string photo = dir.file("p.jpg");
    writeBytes(photo, colourJpeg(240, 180, 6, 0xFF));
    const auto picture = [&](bool direct) {
        MagickEngine e;
        e.setDirectJpeg(direct);
        e.setUndoKept(false);
        e.setInitSetting(InitSetting::DeferredDecode, true);
        e.load(photo);
        mark(e, 0x00FFFF);
        desaturate(e);
        EXPECT_EQ(e.facts().width, 180);
        EXPECT_EQ(e.facts().bitsPerPixel, 24);
        e.flip();
        e.picResize(60, 80);
        return e.exportRgba8();
    };
    EXPECT_EQ(maxDifference(picture(true), picture(false)), 0);
}

} // namespace
} // namespace qv::imaging::test
