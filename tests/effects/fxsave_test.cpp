// Saving through FX: a failed write's error carries the script's numbers, and every writable type
// round-trips through SaveFile and filename.
#include "fxtestsupport.h"
#include "imaging/magickengine.h"
#include "recordingengine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace qv::effects::test {
namespace {

using imaging::MagickEngine;
using imaging::Rgba8Image;

vbs::String systemForm(const QString& nativePath) {
    QString s = nativePath;
    s.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return s.toStdU16String();
}

Rgba8Image noisyImage(int w, int h) {
    Rgba8Image img{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4)};
    uint32_t seed = 12345;
    for (size_t i = 0; i < img.pixels.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        img.pixels[i] = (i % 4 == 3) ? 255 : uint8_t(seed >> 16);
    }
    return img;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Limits the size of files this process may write, for the lifetime of the guard.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN); // the write then fails with EFBIG
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// A write that fails part-way (the file-size limit, as a full disk) is error 61 from FX naming the file;
// that the old file stays whole and no temporary is left is the atomic replace's own test.
TEST(FxSaveTest, AFailedWriteIsError61NamingTheFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString photo = dir.filePath(QStringLiteral("photo.bmp"));
    FxOn<MagickEngine> fx;
    fx.engine->importRgba8(noisyImage(8, 8));
    fx.let(u"SaveFileType", num(imaging::FormatBmp));
    fx.let(u"SaveFileName", Variant::fromString(systemForm(photo)));
    fx.call(u"SaveFile");
    ASSERT_FALSE(readAll(photo).isEmpty());

    fx.let(u"filename", Variant::fromString(systemForm(photo)));
    fx.call(u"Resize", {num(200), num(200)}); // the new file is far beyond the limit below
    vbs::ScriptError e(0);
    {
        FileSizeLimit limit(4096);
        e = fx.errorOf([&] { fx.call(u"SaveFile"); });
    }
    EXPECT_EQ(e.number(), 61);
    EXPECT_EQ(e.source(), u"FX");
    EXPECT_NE(e.description().find(systemForm(photo)), vbs::String::npos);
    EXPECT_NE(fx.get(u"ImagError").int16Value(), 0);
}

TEST(FxInformationTest, ImagErrorTellsTheOutcomeOfTheLastCallOnly) {
    FxOn<MagickEngine> fx;
    fx.engine->importRgba8(noisyImage(8, 8));
    EXPECT_EQ(fx.errorOf([&] { fx.call(u"Crop", {num(0), num(0), num(-5), num(3)}); }).number(), 5);
    EXPECT_EQ(fx.get(u"ImagError").int16Value(), 5);
    EXPECT_EQ(fx.get(u"ImagError").int16Value(), 5); // reading it changes nothing
    fx.call(u"Negate");
    EXPECT_EQ(fx.get(u"ImagError").int16Value(), 0);
    EXPECT_EQ(fx.errorOf([&] { fx.let(u"filename", text(u"\\no\\such\\file.png")); }).number(), 76);
    EXPECT_EQ(fx.get(u"ImagError").int16Value(), 76);
    fx.let(u"SaveJPGLumFactor", num(80));
    EXPECT_EQ(fx.get(u"ImagError").int16Value(), 0);
}

TEST(FxSaveTest, SavingIntoAMissingFolderIsPathNotFound) {
    QTemporaryDir dir;
    FxOn<RecordingEngine> fx;
    const QString target = dir.filePath(QStringLiteral("missing/out.jpg"));
    fx.let(u"SaveFileName", Variant::fromString(systemForm(target)));
    const vbs::ScriptError e = fx.errorOf([&] { fx.call(u"SaveFile"); });
    EXPECT_EQ(e.number(), 76);
    EXPECT_EQ(e.source(), u"FX");
    EXPECT_EQ(e.description().rfind(systemForm(target), 0), 0u) << vbs::toUtf8(e.description());
}

TEST(FxSaveTest, EveryWritableTypeRoundTripsThroughSaveFileAndFilename) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FxOn<MagickEngine> fx;
    for (const imaging::FormatInfo& type : imaging::formatTable()) {
        if (!type.canRead || !type.canWrite) continue;
        SCOPED_TRACE(type.extension);
        fx.engine->importRgba8(noisyImage(24, 20));
        const QString path = dir.filePath(QStringLiteral("round.") + QString::fromStdString(type.extension));
        fx.let(u"SaveFileName", Variant::fromString(systemForm(dir.filePath(QStringLiteral("round.x")))));
        fx.call(u"SaveFileNameExtension", {Variant::fromString(vbs::fromUtf8(type.extension))});
        EXPECT_EQ(fx.get(u"SaveFileName").stringValue(), systemForm(path));
        fx.let(u"SaveFileType", num(type.code));
        try {
            fx.call(u"SaveFile");
            fx.let(u"filename", Variant::fromString(systemForm(path)));
        } catch (const vbs::ScriptError& e) {
            ADD_FAILURE() << e.number() << " " << vbs::toUtf8(e.description());
            continue;
        }
        EXPECT_EQ(fx.get(u"ImagWidth").int32Value(), 24);
        EXPECT_EQ(fx.get(u"IHeight").int16Value(), 20);
        EXPECT_NE(fx.get(u"IFormat").int16Value(), 0);
        EXPECT_EQ(fx.get(u"SaveFileType").int16Value(), fx.get(u"IFormat").int16Value());
        EXPECT_EQ(fx.get(u"SaveFileName").stringValue(), systemForm(path));
    }
}

TEST(FxSaveTest, MultiPageSavesKeepThePagesAlreadyInTheFile) {
    QTemporaryDir dir;
    FxOn<MagickEngine> fx;
    const vbs::String path = systemForm(dir.filePath(QStringLiteral("pages.tif")));
    fx.let(u"SaveFileName", Variant::fromString(path));
    fx.let(u"SaveFileType", num(imaging::FormatTiff));
    fx.let(u"SaveMultiPage", Variant::fromBool(true));
    for (int page = 0; page < 3; ++page) {
        fx.engine->importRgba8(noisyImage(10 + page, 8));
        fx.call(u"SaveFile");
    }
    EXPECT_EQ(fx.call(u"NumPages", {Variant::fromString(path)}).int32Value(), 3);
    fx.let(u"PageNbr", num(2));
    fx.let(u"filename", Variant::fromString(path));
    EXPECT_EQ(fx.get(u"ImagWidth").int32Value(), 12);
}

TEST(FxSaveTest, PicIsRefusedWithAClearErrorAndNothingIsWritten) {
    QTemporaryDir dir;
    FxOn<MagickEngine> fx;
    fx.engine->importRgba8(noisyImage(4, 4));
    const QString path = dir.filePath(QStringLiteral("a.pic"));
    fx.let(u"SaveFileName", Variant::fromString(systemForm(path)));
    fx.let(u"SaveFileType", num(imaging::FormatPic));
    const vbs::ScriptError e = fx.errorOf([&] { fx.call(u"SaveFile"); });
    EXPECT_NE(e.number(), 0);
    EXPECT_EQ(e.source(), u"FX");
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
} // namespace qv::effects::test
