// Scripts run by the VBScript engine with FX added, as the script host runs them.
#include "fxtestsupport.h"
#include "imaging/magickengine.h"

#include "vbscript/engine.h"

#include <QFile>
#include <QTemporaryDir>

namespace qv::effects::test {
namespace {

using imaging::MagickEngine;
using imaging::SaveOptions;
using imaging::setField;

vbs::String systemForm(const QString& nativePath) {
    QString s = nativePath;
    s.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return s.toStdU16String();
}

class FxScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        vbs::Engine probe;
        if (!probe.addCode(u"Dim probe\r\nprobe = 1\r\n"))
            GTEST_SKIP() << "the script engine runs no scripts yet";
        ASSERT_TRUE(dir.isValid());
        engine->importRgba8(imaging::Rgba8Image{40, 30, std::vector<uint8_t>(40 * 30 * 4, 200)});
        setField<&SaveOptions::fileType>(*engine, imaging::FormatPng);
        setField<&SaveOptions::fileName>(*engine, photo.toStdString());
        engine->saveFile();
        vbs::invokeByName(*fx, u"Init", vbs::InvokeKind::Method, {Variant::fromObject(engineObject)});
        script.addObject(u"FX", fx);
    }

    // Runs the code; returns the error number (0 when the code ran).
    int run(const vbs::String& code) {
        script.addCode(code);
        return script.lastError().number;
    }

    QTemporaryDir dir;
    QString photo = dir.filePath(QStringLiteral("p.png"));
    std::shared_ptr<MagickEngine> engine = std::make_shared<MagickEngine>();
    vbs::Object engineObject = makeEngineObject(engine);
    vbs::Object fx = makeEffectsObject();
    vbs::Engine script;
};

TEST_F(FxScriptTest, LoadResizeAndSaveUnderANewName) {
    const vbs::String code = u"fx.filename = \"" + systemForm(photo) +
                             u"\"\r\n"
                             u"FX.Resize 10, 12\r\n"
                             u"fx.SaveFileNameAddPrefix \"small_\"\r\n"
                             u"FX.SaveFileType = 4\r\n"
                             u"FX.SaveFileNameExtension \"jpg\"\r\n"
                             u"FX.SaveFile\r\n";
    ASSERT_EQ(run(code), 0) << vbs::toUtf8(script.lastError().description);
    engine->load(dir.filePath(QStringLiteral("small_p.jpg")).toStdString());
    EXPECT_EQ(engine->facts().width, 10);
    EXPECT_EQ(engine->facts().height, 12);
    EXPECT_EQ(engine->facts().format, imaging::FormatJpeg);
}

TEST_F(FxScriptTest, ConversionsLeaveTheScriptsVariablesAlone) {
    ASSERT_EQ(run(u"fx.filename = \"" + systemForm(photo) +
                  u"\"\r\n"
                  u"g = 1.5 : FX.Gamma g\r\n"
                  u"w = \"20\" : FX.ResizeAspect w, 100\r\n"
                  u"If g <> 1.5 Or TypeName(w) <> \"String\" Then Err.Raise 1000\r\n"),
              0)
        << vbs::toUtf8(script.lastError().description);
    EXPECT_EQ(engine->facts().width, 20);
    EXPECT_EQ(engine->facts().height, 15);
}

TEST_F(FxScriptTest, EngineErrorsAreTrappableWithTheirNumberAndSource) {
    ASSERT_EQ(run(u"On Error Resume Next\r\n"
                  u"fx.filename = \"\\no\\such\\file.jpg\"\r\n"
                  u"n = Err.Number : s = Err.Source : d = Err.Description\r\n"
                  u"On Error GoTo 0\r\n"
                  u"If s <> \"FX\" Then Err.Raise 1001\r\n"
                  u"If InStr(d, \"\\no\\such\\file.jpg\") = 0 Then Err.Raise 1002\r\n"
                  u"If n <> 53 And n <> 76 Then Err.Raise 1003\r\n"),
              0)
        << script.lastError().number << " " << vbs::toUtf8(script.lastError().description);
    EXPECT_EQ(run(u"FX.SaveFileType = \"png\"\r\n"), 13);
}

} // namespace
} // namespace qv::effects::test
