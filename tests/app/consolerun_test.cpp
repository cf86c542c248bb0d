// End-to-end runs of quorvex in console mode on small real photos in temporary folders: batches by
// file list, folder, include and script file, the sample scripts, failures, Ctrl+C and exit codes.
#include "paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QTemporaryDir>
#include <QThread>

#include <Magick++.h>
#include <csignal>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iterator>

#include "qstringprinter.h"
#include "../sharedcorpus.h"

namespace {

using qv::support::toSystemPath;

struct Result {
    int code = -1;
    QString err;
    QString out;
};

QProcessEnvironment headlessEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

void startQuorvex(QProcess& p, const QStringList& args,
                  const QProcessEnvironment& env = headlessEnvironment()) {
    p.setProgram(QStringLiteral(QV_QUORVEX_EXE));
    p.setArguments(args);
    p.setStandardInputFile(QProcess::nullDevice()); // never a terminal: questions take No
    p.setProcessEnvironment(env);
    p.start();
}

Result finish(QProcess& p) {
    if (!p.waitForFinished(90000)) {
        p.kill();
        p.waitForFinished();
        return {-1, QStringLiteral("timed out"), QString()};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardError()), QString::fromUtf8(p.readAllStandardOutput())};
}

// quorvex --console with the CommandLine as one argument.
Result run(const QString& commandLine, const QStringList& options = {QStringLiteral("--console")}) {
    QProcess p;
    startQuorvex(p, options + QStringList{commandLine});
    return finish(p);
}

QSize sizeOf(const QString& nativePath) {
    try {
        Magick::Image image;
        image.ping(nativePath.toStdString());
        return QSize(int(image.columns()), int(image.rows()));
    } catch (const std::exception&) {
        return {};
    }
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A temporary folder with small copies of the example photo (160 x 120).
struct PhotoFolder {
    QTemporaryDir dir;

    QString native(const QString& name) const { return dir.filePath(name); }
    QString system(const QString& name = QString()) const {
        return toSystemPath(name.isEmpty() ? dir.path() : dir.filePath(name));
    }
    void addPhoto(const QString& name, QSize size = {160, 120}) const {
        QDir().mkpath(QFileInfo(native(name)).path());
        Magick::Image image(QStringLiteral(QV_EXAMPLE_PHOTO).toStdString());
        Magick::Geometry geometry(size_t(size.width()), size_t(size.height()));
        geometry.aspect(true);
        image.resize(geometry);
        image.write(native(name).toStdString());
    }
    void addText(const QString& name, const QString& text) const {
        QFile f(native(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    QStringList entries() const {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
};

class ConsoleRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Magick::InitializeMagick(nullptr); }
    PhotoFolder photos;
};

TEST_F(ConsoleRun, FileListResizesAndOverwritesBothPhotos) {
    photos.addPhoto(QStringLiteral("a.jpg"));
    photos.addPhoto(QStringLiteral("b.jpg"));
    // The second entry is a bare name, found in the folder of the first.
    const Result r = run(QStringLiteral("/files:%1;b.jpg /fx.Resize 30, 30 /fx.savefile /exit")
                             .arg(photos.system(QStringLiteral("a.jpg"))));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(sizeOf(photos.native(QStringLiteral("a.jpg"))), QSize(30, 30));
    EXPECT_EQ(sizeOf(photos.native(QStringLiteral("b.jpg"))), QSize(30, 30));
    EXPECT_TRUE(r.err.contains(QStringLiteral("Done: 2 photos processed, 2 files written")))
        << r.err.toStdString();
    EXPECT_EQ(photos.entries(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}))
        << "no temporary file is left";
}

TEST_F(ConsoleRun, FoldersIncludesAndScriptFilesRunTheirPhotos) {
    photos.addPhoto(QStringLiteral("a.jpg"));
    photos.addPhoto(QStringLiteral("sub/c.png"));
    photos.addText(
        QStringLiteral("cmd.txt"),
        QStringLiteral("/files:%1 /fx.Resize 40, 20 /fx.SaveFileNameAddPrefix \"cmd_\" /fx.SaveFile")
            .arg(photos.system(QStringLiteral("a.jpg"))));
    photos.addText(
        QStringLiteral("half.qv3"),
        QStringLiteral("//a script file\r\nfx.Resize 80, 60\r\nfx.SaveFileNameAddPrefix \"qv3_\"\r\n"
                       "fx.SaveFile\r\n"));
    // The same written with Linux line breaks, as every sample does, starting with a comment.
    photos.addText(QStringLiteral("lf.qv3"),
                   QStringLiteral("//a script file\nfx.Resize 70, 50\nfx.SaveFileNameAddPrefix \"lf_\"\n"
                                  "fx.SaveFile\n"));
    // A template of our own: Main returns nothing and ProcessEffects only loads.
    photos.addText(
        QStringLiteral("template.txt"),
        QStringLiteral(
            "Sub Main()\r\n'{MainCode}'\r\nEnd Sub\r\nSub ProcessEffects(f)\r\nFX.filename = RTrim(f)\r\n"
            "'{EffectsScript}'\r\nEnd Sub\r\n"));
    struct Case {
        QString commandLine;
        QStringList written; // name -> expected size below
        QSize size;
    };
    const QString a = photos.system(QStringLiteral("a.jpg"));
    const Case cases[] = {
        {QStringLiteral("/folder:%1 /fx.Resize 20, 10 /fx.SaveFileNameAddPrefix \"f_\" /fx.SaveFile /exit")
             .arg(photos.system()),
         {QStringLiteral("f_a.jpg")},
         {20, 10}},
        {QStringLiteral(
             "/folderall:%1 /fx.Resize 10, 10 /fx.SaveFileNameAddPrefix \"all_\" /fx.SaveFile /exit")
             .arg(photos.system()),
         {QStringLiteral("all_a.jpg"), QStringLiteral("sub/all_c.png")},
         {10, 10}},
        {QStringLiteral("/loadcmdscript:%1 /exit").arg(photos.system(QStringLiteral("cmd.txt"))),
         {QStringLiteral("cmd_a.jpg")},
         {40, 20}},
        {QStringLiteral("/files:%1 /loadqv3script:%2 /exit")
             .arg(a, photos.system(QStringLiteral("half.qv3"))),
         {QStringLiteral("qv3_a.jpg")},
         {80, 60}},
        {QStringLiteral("/files:%1 /loadqv3script:%2 /exit").arg(a, photos.system(QStringLiteral("lf.qv3"))),
         {QStringLiteral("lf_a.jpg")},
         {70, 50}},
        {QStringLiteral(
             "/scriptfile:%1 /files:%2 /fx.Resize 8, 8 /fx.SaveFileNameAddPrefix \"t_\" /fx.SaveFile /exit")
             .arg(photos.system(QStringLiteral("template.txt")), a),
         {QStringLiteral("t_a.jpg")},
         {8, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine.toStdString());
        const Result r = run(c.commandLine);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        for (const QString& name : c.written)
            EXPECT_EQ(sizeOf(photos.native(name)), c.size) << name.toStdString();
    }
    EXPECT_EQ(sizeOf(photos.native(QStringLiteral("a.jpg"))), QSize(160, 120)) << "copies only";
}

TEST_F(ConsoleRun, CommandLineScreenExampleRunsWhereItsFilesExist) {
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg", "5.jpg"})
        photos.addPhoto(QString::fromLatin1(name));
    // The example with this folder in place of c:\ (7.jpg and 8.jpg do not exist and are dropped).
    const QString d = photos.system();
    const Result r =
        run(QStringLiteral("/files:%1\\1.jpg;2.jpg;%1\\3.jpg;5.jpg;7.jpg;8.jpg /cmd:progress.show "
                           "/fx.Diffuse /fx.resize 30, 30 /fx.savefilename = NoExtension(fx.filename) "
                           "& \".bmp\" /fx.savefile")
                .arg(d));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    for (const char* name : {"1.bmp", "2.bmp", "3.bmp", "5.bmp"})
        EXPECT_EQ(sizeOf(photos.native(QString::fromLatin1(name))), QSize(30, 30)) << name;
    EXPECT_FALSE(QFile::exists(photos.native(QStringLiteral("7.bmp"))));
    EXPECT_TRUE(r.err.contains(QStringLiteral("Done: 4 photos processed, 4 files written")))
        << r.err.toStdString();
}

TEST_F(ConsoleRun, ScriptErrorIsReportedNamesTheStatementAndExitsOne) {
    photos.addPhoto(QStringLiteral("a.jpg"));
    const QByteArray before = bytesOf(photos.native(QStringLiteral("a.jpg")));
    const Result r = run(QStringLiteral("/files:%1 /fx.Resize 30, 30 /fx.Blurr /fx.savefile /exit")
                             .arg(photos.system(QStringLiteral("a.jpg"))));
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Script Runtime Error"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("fx.Blurr   'ERROR: 438: "))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("CommandLine statement: /fx.Blurr"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Stopped by a script error at photo 1 of 1")))
        << r.err.toStdString();
    EXPECT_EQ(bytesOf(photos.native(QStringLiteral("a.jpg"))), before) << "the failing photo is not saved";
}

TEST_F(ConsoleRun, CorruptPhotoStopsTheRunAndLeavesTheRestUntouched) {
    QV_REQUIRE_SHARED("corpus");
    photos.addPhoto(QStringLiteral("a.jpg"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QV_SHARED_DIR "/corpus/bad/jpg-missing-sos.jpg"),
                            photos.native(QStringLiteral("b.jpg"))));
    photos.addPhoto(QStringLiteral("c.jpg"));
    const QByteArray c = bytesOf(photos.native(QStringLiteral("c.jpg")));
    const Result r = run(QStringLiteral("/files:%1;b.jpg;c.jpg /fx.Resize 30, 30 /fx.savefile /exit")
                             .arg(photos.system(QStringLiteral("a.jpg"))));
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("b.jpg")))
        << "the report names the file: " << r.err.toStdString();
    EXPECT_EQ(sizeOf(photos.native(QStringLiteral("a.jpg"))), QSize(30, 30));
    EXPECT_EQ(bytesOf(photos.native(QStringLiteral("c.jpg"))), c);
    EXPECT_EQ(photos.entries().size(), 3) << photos.entries().join(u' ').toStdString();
}

TEST_F(ConsoleRun, NothingToProcessAndUnusableArguments) {
    photos.addPhoto(QStringLiteral("a.jpg"));
    const Result none =
        run(QStringLiteral("/files:%1 /fx.savefile /exit").arg(photos.system(QStringLiteral("none.jpg"))));
    EXPECT_EQ(none.code, 0) << none.err.toStdString();
    EXPECT_TRUE(none.err.contains(QStringLiteral("No photo matched the file list")))
        << none.err.toStdString();

    // Without a display, console mode is chosen by itself; the main window cannot be shown.
    EXPECT_EQ(run(QString(), {}).code, 2);
    EXPECT_EQ(run(QStringLiteral("/showscriptwindow /fx.Resize 30, 30"), {}).code, 2);
    EXPECT_EQ(run(QStringLiteral("/exit"), {}).code, 0);
    EXPECT_EQ(run(QStringLiteral("/exit"), {QStringLiteral("--no-such-option")}).code, 2);
    const Result formats = run(QString(), {QStringLiteral("--list-formats")});
    EXPECT_EQ(formats.code, 0);
    EXPECT_TRUE(formats.out.contains(QRegularExpression(QStringLiteral("\\b15  png +read yes  write yes"))))
        << formats.out.toStdString();
}

TEST_F(ConsoleRun, MessagesAndQuestionsWithoutATerminal) {
    photos.addPhoto(QStringLiteral("a.jpg"));
    const QString a = photos.system(QStringLiteral("a.jpg"));
    // The save question takes No, says so, and the run goes on without saving.
    const QByteArray before = bytesOf(photos.native(QStringLiteral("a.jpg")));
    const Result asked = run(QStringLiteral("/files:%1 /fx.Resize 30, 30 /exit").arg(a));
    EXPECT_EQ(asked.code, 0) << asked.err.toStdString();
    EXPECT_TRUE(asked.err.contains(QStringLiteral("Possible Error"))) << asked.err.toStdString();
    EXPECT_EQ(bytesOf(photos.native(QStringLiteral("a.jpg"))), before);

    // MsgBox prints its title and text; InputBox takes its default.
    const Result r =
        run(QStringLiteral("/files:%1 /cmd:MsgBox \"Hello there\", 64, \"Greeting\" "
                           "/cmd:fx.SaveFileNameAddPrefix InputBox(\"Prefix?\", \"Ask\", \"in_\") "
                           "/fx.SaveFile /exit")
                .arg(a));
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Greeting")) && r.err.contains(QStringLiteral("Hello there")))
        << r.err.toStdString();
    EXPECT_EQ(sizeOf(photos.native(QStringLiteral("in_a.jpg"))), QSize(160, 120));
}

TEST_F(ConsoleRun, WindowedRunEndsAfterTheRunAndAnUnusableDisplayMeansConsoleMode) {
    photos.addPhoto(QStringLiteral("a.jpg"));
    QProcessEnvironment env = headlessEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess p;
    // No "/exit": until the main window exists, the run ends the program all the same.
    startQuorvex(p,
                 {QStringLiteral("/files:%1 /fx.Resize 50, 40 /fx.SaveFile")
                      .arg(photos.system(QStringLiteral("a.jpg")))},
                 env);
    const Result r = finish(p);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(sizeOf(photos.native(QStringLiteral("a.jpg"))), QSize(50, 40));
    EXPECT_FALSE(r.err.contains(QStringLiteral("Done:"))) << "the window shows the progress, not stderr";

    // The main window cannot be shown in this version: a request for it exits with 2.
    QProcess w;
    startQuorvex(w, {QStringLiteral("/showscriptwindow")}, env);
    EXPECT_EQ(finish(w).code, 2);

    // A display that cannot be opened: console mode, with its summary on stderr.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":97"));
    QProcess q;
    startQuorvex(q,
                 {QStringLiteral("/files:%1 /fx.Resize 20, 10 /fx.SaveFile")
                      .arg(photos.system(QStringLiteral("a.jpg")))},
                 env);
    const Result c = finish(q);
    EXPECT_EQ(c.code, 0) << c.err.toStdString();
    EXPECT_TRUE(c.err.contains(QStringLiteral("Done: 1 photo processed"))) << c.err.toStdString();
    EXPECT_EQ(sizeOf(photos.native(QStringLiteral("a.jpg"))), QSize(20, 10));
}

// A file name that is not valid UTF-8 (Latin-1 "café.jpg") is listed, loaded and saved under its own
// bytes, not skipped.
TEST_F(ConsoleRun, FileNamesThatAreNotUtf8AreProcessed) {
    photos.addPhoto(QStringLiteral("plain.jpg"));
    const std::string latin1 = (photos.dir.path() + QStringLiteral("/caf")).toStdString() + "\xe9.jpg";
    ASSERT_EQ(std::rename(photos.native(QStringLiteral("plain.jpg")).toStdString().c_str(), latin1.c_str()),
              0);
    const Result r =
        run(QStringLiteral("/folder:%1 /fx.Resize 30, 20 /fx.SaveFile /exit").arg(photos.system()));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("1 photo processed, 1 file"))) << r.err.toStdString();
    Magick::Image image;
    image.ping(latin1);
    EXPECT_EQ(QSize(int(image.columns()), int(image.rows())), QSize(30, 20));
    const auto names = std::filesystem::directory_iterator(photos.dir.path().toStdString());
    EXPECT_EQ(std::distance(std::filesystem::begin(names), std::filesystem::end(names)), 1)
        << "no temporary file is left";
}

TEST_F(ConsoleRun, CtrlCInterruptsTheScriptAndExits130) {
    photos.addPhoto(QStringLiteral("a.jpg"));
    QProcess p;
    startQuorvex(
        p, {QStringLiteral("--console"),
            QStringLiteral("/files:%1 /fx.savefile /cmd:Do : fx.Resize 40, 30 : fx.SaveFile : Loop /exit")
                .arg(photos.system(QStringLiteral("a.jpg")))});
    ASSERT_TRUE(p.waitForStarted());
    // Let it save a few times, then interrupt in the middle of the loop.
    for (int i = 0; i < 100 && sizeOf(photos.native(QStringLiteral("a.jpg"))) != QSize(40, 30); ++i)
        QThread::msleep(50);
    ::kill(pid_t(p.processId()), SIGINT);
    const Result r = finish(p);
    EXPECT_EQ(r.code, 130) << r.err.toStdString();
    EXPECT_EQ(photos.entries(), QStringList{QStringLiteral("a.jpg")}) << "no temporary file is left";
    EXPECT_EQ(sizeOf(photos.native(QStringLiteral("a.jpg"))), QSize(40, 30));
}

// An operation that reports progress rarely (a motion blur 32767 pixels long spends minutes on a
// photo) does not keep the program from ending on Ctrl+C; the photo stays as it was.
TEST_F(ConsoleRun, CtrlCEndsTheRunDuringALongOperation) {
    photos.addPhoto(QStringLiteral("a.jpg"), {2400, 1800});
    const QByteArray before = bytesOf(photos.native(QStringLiteral("a.jpg")));
    QProcess p;
    startQuorvex(
        p, {QStringLiteral("--console"), QStringLiteral("/files:%1 /fx.MBlur 32767, 10, 0 /fx.SaveFile /exit")
                                             .arg(photos.system(QStringLiteral("a.jpg")))});
    ASSERT_TRUE(p.waitForStarted());
    QThread::msleep(1500);
    ::kill(pid_t(p.processId()), SIGINT);
    const Result r = finish(p);
    EXPECT_EQ(r.code, 130) << r.err.toStdString();
    EXPECT_EQ(bytesOf(photos.native(QStringLiteral("a.jpg"))), before);
    EXPECT_EQ(photos.entries(), QStringList{QStringLiteral("a.jpg")}) << "no temporary file is left";
}

TEST_F(ConsoleRun, EverySampleScriptRunsOnARealPhoto) {
    struct Case {
        const char* script;
        QStringList outputs;
        QSize size; // of every output; an empty size only checks that it loads
    };
    const Case cases[] = {
        {"web-size.qv3", {QStringLiteral("web_p.jpg")}, {160, 120}}, // smaller than the box: kept
        {"convert-to-png.qv3", {QStringLiteral("p.png")}, {160, 120}},
        {"greyscale-copies.qv3", {QStringLiteral("grey_p.jpg")}, {160, 120}},
        {"text-watermark.qv3", {QStringLiteral("marked_p.jpg")}, {160, 120}},
        {"square-thumbnails.qv3", {QStringLiteral("thumb_p.jpg")}, {160, 160}},
        {"rotate-and-sharpen.qv3", {QStringLiteral("rotated_p.jpg")}, {120, 160}},
        {"colour-separation.qv3",
         {QStringLiteral("red_p.jpg"), QStringLiteral("green_p.jpg"), QStringLiteral("blue_p.jpg")},
         {160, 120}},
        {"sepia-toned.qv3", {QStringLiteral("sepia_p.jpg")}, {160, 120}},
    };
    const QDir scripts(QStringLiteral(QV_SOURCE_DIR "/scripts"));
    ASSERT_EQ(scripts.entryList({QStringLiteral("*.qv3")}).size(), int(std::size(cases)))
        << "a case per script";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        PhotoFolder folder;
        folder.addPhoto(QStringLiteral("p.jpg"));
        const QByteArray original = bytesOf(folder.native(QStringLiteral("p.jpg")));
        const Result r = run(QStringLiteral("/files:%1 /loadqv3script:%2 /exit")
                                 .arg(folder.system(QStringLiteral("p.jpg")),
                                      toSystemPath(scripts.filePath(QString::fromLatin1(c.script)))));
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        for (const QString& out : c.outputs)
            EXPECT_EQ(sizeOf(folder.native(out)), c.size) << out.toStdString();
        EXPECT_EQ(bytesOf(folder.native(QStringLiteral("p.jpg"))), original) << "samples write copies";
    }
}

} // namespace
