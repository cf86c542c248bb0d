// FX object state: Init and the engine object, loading and naming, typed properties and their
// conversions, information members, Picture, hWnd and MsgDisplay.
#include "effects/pictureobject.h"
#include "fxtestsupport.h"
#include "recordingengine.h"
#include "support/scripteduserinterface.h"
#include "support/settingsstore.h"

#include <QTemporaryDir>

namespace qv::effects::test {
namespace {

TEST(FxInitTest, InitTakesTheEngineObjectAndSwitchesTheThreeSettingsOn) {
    FxOn<RecordingEngine> fx;
    EXPECT_TRUE(fx.engine->init[0] && fx.engine->init[1] && fx.engine->init[2]);
    EXPECT_TRUE(fx.engine->writer); // saves go through the atomic replace
    EXPECT_NE(fx.engine->clipboard, nullptr);
    EXPECT_EQ(static_cast<clsQVEffects*>(fx.fx.get())->engine(), fx.engine.get());

    vbs::Object lonely = makeEffectsObject();
    const auto call = [&](const char16_t* name, std::vector<Variant> args) {
        return vbs::invokeByName(*lonely, name, vbs::InvokeKind::Method, std::move(args));
    };
    EXPECT_EQ(fx.errorOf([&] { call(u"Negate", {}); }).number(), 91); // no engine yet
    EXPECT_EQ(fx.errorOf([&] { call(u"Init", {Variant::fromObject(lonely)}); }).number(), 13);
    EXPECT_EQ(fx.errorOf([&] { call(u"Init", {num(3)}); }).number(), 13);
}

// The engine takes its memory budget from the "Imaging" settings, in MB.
TEST(FxInitTest, TheMemoryBudgetComesFromTheSettings) {
    QTemporaryDir settings;
    support::useSettingsFolder(settings.path());
    EXPECT_EQ(FxOn<RecordingEngine>().engine->memoryBudget(), int64_t(2048) << 20);
    support::WriteSetting(QStringLiteral("Imaging"), QStringLiteral("MemoryBudgetMB"), 300);
    EXPECT_EQ(FxOn<RecordingEngine>().engine->memoryBudget(), int64_t(300) << 20);
    support::WriteSetting(QStringLiteral("Imaging"), QStringLiteral("MemoryBudgetMB"), 1);
    EXPECT_EQ(FxOn<RecordingEngine>().engine->memoryBudget(), int64_t(64) << 20) << "at least 64 MB";
}

TEST(FxLoadTest, FilenameLoadsThenBecomesTheSaveNameUnlessTheLoadFails) {
    FxOn<RecordingEngine> fx;
    fx.let(u"filename", text(u"\\photos\\a.jpg"));
    EXPECT_EQ(fx.engine->calls, std::vector<std::string>{"load(\"/photos/a.jpg\")"});
    EXPECT_EQ(fx.get(u"FILENAME").stringValue(), u"\\photos\\a.jpg");
    EXPECT_EQ(fx.get(u"SaveFileName").stringValue(), u"\\photos\\a.jpg");

    fx.engine->failNextLoad = true;
    const vbs::ScriptError e = fx.errorOf([&] { fx.let(u"filename", text(u"\\photos\\missing.jpg")); });
    EXPECT_EQ(e.number(), 53);
    EXPECT_EQ(e.source(), u"FX");
    EXPECT_EQ(e.description(), u"\\photos\\missing.jpg: the file does not exist");
    EXPECT_EQ(fx.get(u"SaveFileName").stringValue(), u"\\photos\\a.jpg");
}

TEST(FxPropertyTest, TypedPropertiesConvertOnWriteAndOnRead) {
    FxOn<RecordingEngine> fx;
    fx.let(u"SaveJPGLumFactor", text(u"75"));
    EXPECT_EQ(fx.engine->saveOptions().jpgLumFactor, 75);
    fx.let(u"SaveJPGChromFactor", num(60.5)); // nearest, halves to even
    EXPECT_EQ(fx.engine->saveOptions().jpgChromFactor, 60);
    fx.let(u"SaveJPGProgressive", num(-1));
    EXPECT_TRUE(fx.engine->saveOptions().jpgProgressive);
    fx.let(u"SaveTIFCompression", text(u"&H10"));
    EXPECT_EQ(fx.engine->saveOptions().tifCompression, 16);
    fx.let(u"SaveFileType", num(15));
    EXPECT_EQ(fx.engine->saveOptions().fileType, 15);
    EXPECT_EQ(fx.get(u"SaveFileType").type(), vbs::VT_INTEGER);
    fx.let(u"PrinterhDC", num(123456));
    EXPECT_EQ(fx.get(u"PrinterhDC").int32Value(), 123456);
    fx.let(u"BackColor", num(255));
    EXPECT_EQ(fx.engine->backColor(), 255);

    EXPECT_EQ(fx.errorOf([&] { fx.let(u"SaveJPGLumFactor", num(40000)); }).number(), 6);
    EXPECT_EQ(fx.errorOf([&] { fx.let(u"SaveJPGProgressive", text(u"maybe")); }).number(), 13);
    EXPECT_EQ(fx.errorOf([&] { fx.let(u"PageNbr", Variant::null()); }).number(), 13);
    setField<&SaveOptions::ljpPrediction>(*fx.engine, 70000); // an engine value beyond Integer
    EXPECT_EQ(fx.errorOf([&] { fx.get(u"SaveLJPPrediction"); }).number(), 6);
    EXPECT_EQ(fx.engine->saveOptions().jpgLumFactor, 75);
}

TEST(FxPropertyTest, SaveGifTransparentCarriesABooleanAsText) {
    FxOn<RecordingEngine> fx;
    fx.let(u"SaveGIFTransparent", num(-1));
    EXPECT_TRUE(fx.engine->saveOptions().gifTransparent);
    EXPECT_EQ(fx.get(u"SaveGIFTransparent").stringValue(), u"True");
    fx.let(u"SaveGIFTransparent", text(u"false"));
    EXPECT_EQ(fx.get(u"SaveGIFTransparent").stringValue(), u"False");
    fx.let(u"SaveGIFTransparent", text(u"True"));
    EXPECT_EQ(fx.errorOf([&] { fx.let(u"SaveGIFTransparent", text(u"yes")); }).number(), 13);
    EXPECT_TRUE(fx.engine->saveOptions().gifTransparent);
}

TEST(FxInformationTest, FactsAreReadOnlyAndTyped) {
    FxOn<RecordingEngine> fx;
    fx.engine->imageWidth = 640;
    fx.engine->imageHeight = 480;
    fx.engine->fileBytes = 3'000'000'000; // beyond Long
    const std::pair<const char16_t*, Variant> facts[] = {
        {u"IHeight", Variant::fromInt16(480)},    {u"ImagWidth", Variant::fromInt32(640)},
        {u"ImagHeight", Variant::fromInt32(480)}, {u"IBPP", Variant::fromInt16(24)},
        {u"IFormat", Variant::fromInt16(15)},     {u"ImagError", Variant::fromInt16(0)},
        {u"UniqueColors", Variant::fromInt32(7)}, {u"IPArea", Variant::fromBool(false)},
        {u"IPAdjustType", Variant::fromInt16(0)},
    };
    for (const auto& [name, expected] : facts) {
        const Variant v = fx.get(name);
        EXPECT_EQ(v.type(), expected.type()) << vbs::toUtf8(vbs::String(name));
        EXPECT_EQ(vbs::toDouble(v), vbs::toDouble(expected)) << vbs::toUtf8(vbs::String(name));
    }
    EXPECT_EQ(fx.errorOf([&] { fx.get(u"IFileSize"); }).number(), 6);
    EXPECT_NE(fx.errorOf([&] { fx.let(u"IHeight", num(5)); }).number(), 0);
    EXPECT_EQ(fx.call(u"NumPages", {text(u"\\a\\b.tif")}).int32Value(), 3);
    EXPECT_EQ(fx.engine->last(), "numPages(\"/a/b.tif\")");

    fx.call(u"Area", {Variant::fromBool(true), num(1), num(2), num(30), num(40)});
    EXPECT_TRUE(fx.get(u"IPArea").boolValue());
    EXPECT_EQ(fx.get(u"IPAreaWidth").int16Value(), 30);
    fx.call(u"Area", {Variant::fromBool(false)}); // the rectangle left out stays as it was
    const ProcessingArea area = fx.engine->processingArea();
    EXPECT_EQ(std::vector<int32_t>({area.on, area.x, area.y, area.width, area.height}),
              std::vector<int32_t>({false, 1, 2, 30, 40}));
    fx.call(u"Area", {Variant::fromBool(true), Variant::missing(), num(5)});
    EXPECT_EQ(fx.engine->processingArea().x, 1);
    EXPECT_EQ(fx.engine->processingArea().y, 5);
}

TEST(FxPictureTest, PictureAndWindowHandle) {
    FxOn<RecordingEngine> fx;
    fx.engine->imageWidth = 32;
    fx.engine->imageHeight = 16;
    fx.engine->setInitSetting(imaging::InitSetting::ViewUpdates, false);
    const Variant picture = fx.call(u"Picture");
    EXPECT_TRUE(fx.engine->init[0]); // Picture switches the view updates on again
    ASSERT_TRUE(picture.isObject());
    const auto get = [&](const char16_t* name) {
        return vbs::invokeByName(*picture.objectValue(), name, vbs::InvokeKind::PropertyGet).int32Value();
    };
    EXPECT_EQ(get(u"Width"), 32);
    EXPECT_EQ(get(u"height"), 16);
    EXPECT_EQ(get(u"Handle"), fx.engine->imageHandle());

    EXPECT_EQ(fx.call(u"hWnd").int32Value(), 0); // no display
    fx.engine->setWindowHandle(0x1'0000'0005LL);
    EXPECT_EQ(fx.call(u"hWnd").int32Value(), 5);
}

TEST(FxMessageTest, MsgDisplayShowsAnInfoBox) {
    support::ScriptedUserInterface ui;
    auto engine = std::make_shared<RecordingEngine>();
    vbs::Object fx = makeEffectsObject(&ui);
    vbs::invokeByName(*fx, u"Init", vbs::InvokeKind::Method, {Variant::fromObject(makeEngineObject(engine))});
    vbs::invokeByName(*fx, u"MsgDisplay", vbs::InvokeKind::Method, {text(u"done")});
    ASSERT_EQ(ui.callsOf(QStringLiteral("messageBox")).size(), 1);
    const auto box = ui.callsOf(QStringLiteral("messageBox")).front();
    EXPECT_EQ(box.args, (QStringList{QStringLiteral("done"), QStringLiteral("Info")}));
    EXPECT_EQ(box.buttons, support::Buttons::Ok);
    EXPECT_EQ(box.icon, support::Icon::Information);
}

TEST(FxEngineObjectTest, ShowsTheImageFactsReadOnly) {
    auto engine = std::make_shared<RecordingEngine>();
    vbs::Object object = makeEngineObject(engine);
    engine->imageWidth = 12;
    engine->load("/photos/x.png");
    setField<&SaveOptions::fileType>(*engine, 15);
    const auto get = [&](const char16_t* name) {
        return vbs::invokeByName(*object, name, vbs::InvokeKind::PropertyGet);
    };
    EXPECT_EQ(get(u"FileName").stringValue(), u"\\photos\\x.png");
    EXPECT_EQ(get(u"width").int32Value(), 12);
    EXPECT_EQ(get(u"BPP").int16Value(), 24);
    EXPECT_EQ(get(u"IFormat").int16Value(), 15);
    EXPECT_EQ(get(u"FileSize").int32Value(), 1234);
    EXPECT_EQ(object->typeName(), u"ImagingEngine");
    EXPECT_THROW(vbs::invokeByName(*object, u"Width", vbs::InvokeKind::PropertyLet, {num(3)}),
                 vbs::ScriptError);
    EXPECT_EQ(engine->facts().width, 12);
    EXPECT_EQ(EngineObject::from(object)->sharedEngine(), engine);
}

} // namespace
} // namespace qv::effects::test
