// End-to-end runs of quorvex in console mode on small real photos in temporary folders: batches by
// file list, folder, include and script file, the sample scripts, failures, Ctrl+C and exit codes.
#include "support/paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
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
#include "quorvexprocess.h"

#include "../sharedcorpus.h"

namespace {

using qv::support::toSystemPath;

// quorvex --console with the CommandLine as one argument.
Result run(const QString& commandLine, const QStringList& options = {QStringLiteral("--console")}) {
    // With options = {} the default --console is dropped and the program picks its mode by itself.
    // The options come first and the CommandLine last; an empty commandLine is still passed, as an
    // empty argument.
    QProcess p;
    startQuorvex(p, options + QStringList{commandLine});
    return finish(p);
}

// quorvex --console started in workingFolder with the given arguments.
Result runIn(const QString& workingFolder, const QStringList& args) {
    // Unlike in run(), the entries of args stay separate arguments, so a case can pass several
    // words or further options, and relative names in them refer to workingFolder.
    QProcess p;
    startQuorvex(p, QStringList{QStringLiteral("--console")} + args, headlessEnvironment(), workingFolder);
    return finish(p);
}

// ping() reads an image's properties without its pixels. A missing or unreadable file makes it
// throw, and the result is then the default QSize(-1, -1), which is not valid and equals no
// expected size. So a comparison covers "exists", "can be read" and "has this size" at once, and
// the function can be polled while another process is writing the file.
QSize sizeOf(const QString& nativePath) {
    try {
        Magick::Image image;
        image.ping(nativePath.toStdString());
        return QSize(int(image.columns()), int(image.rows()));
    } catch (const std::exception&) {
        return {};
    }
}

// A file that cannot be opened gives the same empty result as an empty file. Comparing the
// contents before and after a run shows that not a byte was rewritten, which a check of the size
// alone would miss.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A temporary folder with small copies of the example photo (160 x 120).
struct PhotoFolder {
    // Removes the folder and all in it when the PhotoFolder is destroyed. It also makes
    // PhotoFolder impossible to copy, so two objects never delete the same folder.
    QTemporaryDir dir;

    // The path with "/", as Qt, Magick++ and most checks on stderr take it. For paths written into
    // a CommandLine use system(), whose separator is "\".
    QString native(const QString& name) const { return dir.filePath(name); }
    // Without a name this is the folder itself, with no separator at the end, so callers append
    // "\\1.jpg" or a closing "\\" themselves.
    QString system(const QString& name = QString()) const {
        return toSystemPath(name.isEmpty() ? dir.path() : dir.filePath(name));
    }
    // Calling it again with a name already in use overwrites that photo, which puts back its full
    // size; the Ctrl+C test depends on that between its two rounds.
    void addPhoto(const QString& name, QSize size = {160, 120}) const {
        // Creates the folders on the way, so that a name such as "sub/c.png" works; write() below
        // does not make them.
        QDir().mkpath(QFileInfo(native(name)).path());
        Magick::Image image(QStringLiteral(QV_EXAMPLE_PHOTO).toStdString());
        Magick::Geometry geometry(size_t(size.width()), size_t(size.height()));
        // Take width and height exactly. Without this flag the photo would be fitted into the box
        // with its proportions kept: a 4:3 source asked for 100 x 80 would come out as 100 x 75,
        // and tests that compare exact sizes would fail.
        geometry.aspect(true);
        image.resize(geometry);
        // The extension of the name decides the format, so "c.png" and "c.webp" are real PNG and
        // WebP files made from the same photo.
        image.write(native(name).toStdString());
    }
    void addText(const QString& name, const QString& text) const {
        QFile f(native(name));
        // ASSERT_TRUE returns from the function it stands in, which is why addText returns void.
        // The file is opened without QIODevice::Text, so "\r\n" and "\n" reach the disk just as
        // the test wrote them.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // Hidden and System are asked for so that a temporary file left behind under a dot name is
    // listed too. Subfolders and their files are not, and the order is by name, so the list can be
    // compared with a fixed one.
    QStringList entries() const {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
};

// GoogleTest builds a new fixture object for each test, so each one starts with an empty folder of
// its own and no test sees the files of another.
class ConsoleRun : public ::testing::Test {
protected:
    // Magick++ has to be initialised before the first Image is used in this process; once for the
    // suite is enough. The program under test runs as its own process and is not affected.
    static void SetUpTestSuite() { Magick::InitializeMagick(nullptr); }
    PhotoFolder photos;
};

// The photos are saved in place, so the new size of both files shows that the bare name was
// resolved and that the script ran once per entry.
TEST_F(ConsoleRun, FileListResizesAndOverwritesBothPhotos) {
    photos.addPhoto(QStringLiteral("a.jpg"));
    photos.addPhoto(QStringLiteral("b.jpg"));
    // The second entry is a bare name, found in the folder of the first.
    const Result r = run(QStringLiteral("/files:%1;b.jpg /fx.Resize 30, 30 /fx.savefile /exit")
                             .arg(photos.system(QStringLiteral("a.jpg"))));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // 30 x 30 from a 160 x 120 photo: fx.Resize takes both numbers as given and does not keep the
    // proportions.
    EXPECT_EQ(sizeOf(photos.native(QStringLiteral("a.jpg"))), QSize(30, 30));
    EXPECT_EQ(sizeOf(photos.native(QStringLiteral("b.jpg"))), QSize(30, 30));
    EXPECT_TRUE(r.err.contains(QStringLiteral("Done: 2 photos processed, 2 files written")))
        << r.err.toStdString();
    EXPECT_EQ(photos.entries(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}))
        << "no temporary file is left";
}

TEST_F(ConsoleRun, UndoInACommandLineTakesBackTheLastChange) {
    // Runs that name Undo keep its copies; the others do not, and give the same photos.
    photos.addPhoto(QStringLiteral("a.jpg"));
    photos.addPhoto(QStringLiteral("b.jpg"));
    // Undo has to take back the Negate but not the Resize before it. If it took back neither or
    // both, a.jpg would be negated or still 160 x 120, and would differ from b.jpg, which gets the
    // Resize alone.
    const Result undone =
        run(QStringLiteral("/files:%1 /fx.Resize 40, 30 /fx.Negate /fx.Undo /fx.savefile /exit")
                .arg(photos.system(QStringLiteral("a.jpg"))));
    ASSERT_EQ(undone.code, 0) << undone.err.toStdString();
    const Result plain = run(QStringLiteral("/files:%1 /fx.Resize 40, 30 /fx.savefile /exit")
                                 .arg(photos.system(QStringLiteral("b.jpg"))));
    ASSERT_EQ(plain.code, 0) << plain.err.toStdString();
    // Both photos start as the same picture and go through the same save, so equal pixels give
    // equal files. Comparing bytes therefore also catches a change that leaves the size alone.
    EXPECT_EQ(bytesOf(photos.native(QStringLiteral("a.jpg"))),
              bytesOf(photos.native(QStringLiteral("b.jpg"))));
}

TEST_F(ConsoleRun, FoldersIncludesAndScriptFilesRunTheirPhotos) {
    photos.addPhoto(QStringLiteral("a.jpg"));
    // Lies one level down, so /folderall: has to reach it while /folder: needs only a.jpg.
    photos.addPhoto(QStringLiteral("sub/c.png"));
    // Holds a whole CommandLine, its own /files: included, which is why the /loadcmdscript: case
    // below passes no photo itself.
    photos.addText(
        QStringLiteral("cmd.txt"),
        QStringLiteral("/files:%1 /fx.Resize 40, 20 /fx.SaveFileNameAddPrefix \"cmd_\" /fx.SaveFile")
            .arg(photos.system(QStringLiteral("a.jpg"))));
    // In a script file the statements stand one to a line, without the leading "/". The photo
    // comes from the /files: switch of the case.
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
    // One command line, the files it must write and the one size they must all have.
    struct Case {
        QString commandLine;
        QStringList written; // name -> expected size below
        QSize size;
    };
    const QString a = photos.system(QStringLiteral("a.jpg"));
    // The cases share one folder, so each has its own prefix and size; a file from an earlier case
    // cannot pass for the output of a later one. Earlier copies stay in place and /folderall: may
    // pick them up as well, so the test looks for the named files and not for an exact list.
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
        // Reading the size of each copy also proves that it exists, since sizeOf gives an invalid
        // size for a missing file.
        for (const QString& name : c.written)
            EXPECT_EQ(sizeOf(photos.native(name)), c.size) << name.toStdString();
    }
    EXPECT_EQ(sizeOf(photos.native(QStringLiteral("a.jpg"))), QSize(160, 120)) << "copies only";
}

TEST_F(ConsoleRun, CommandLineScreenExampleRunsWhereItsFilesExist) {
    // Four of the six names in the list are created. 7.jpg and 8.jpg are left missing on purpose,
    // to see that they are dropped without failing the run.
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg", "5.jpg"})
        photos.addPhoto(QString::fromLatin1(name));
    // The example with this folder in place of c:\ (7.jpg and 8.jpg do not exist and are dropped).
    const QString d = photos.system();
    // The list mixes full paths with bare names: 2.jpg and 5.jpg have to be found in the folder of
    // the entry before them. The script writes its method names in differing case, and the single
    // arg() call fills both places of %1.
    const Result r =
        run(QStringLiteral("/files:%1\\1.jpg;2.jpg;%1\\3.jpg;5.jpg;7.jpg;8.jpg /cmd:progress.show "
                           "/fx.Diffuse /fx.resize 30, 30 /fx.savefilename = NoExtension(fx.filename) "
                           "& \".bmp\" /fx.savefile")
                .arg(d));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The names prove that the assignment to fx.savefilename took effect: NoExtension cuts "1.jpg"
    // to "1", ".bmp" is added, and the save goes there instead of over the photo.
    for (const char* name : {"1.bmp", "2.bmp", "3.bmp", "5.bmp"})
        EXPECT_EQ(sizeOf(photos.native(QString::fromLatin1(name))), QSize(30, 30)) << name;
    EXPECT_FALSE(QFile::exists(photos.native(QStringLiteral("7.bmp"))));
    EXPECT_TRUE(r.err.contains(QStringLiteral("Done: 4 photos processed, 4 files written")))
        << r.err.toStdString();
}

TEST_F(ConsoleRun, ScriptErrorIsReportedNamesTheStatementAndExitsOne) {
    photos.addPhoto(QStringLiteral("a.jpg"));
    // Taken before the run, because the Resize ahead of the faulty statement succeeds; only the
    // bytes on disk can show that this half-done work was not saved.
    const QByteArray before = bytesOf(photos.native(QStringLiteral("a.jpg")));
    const Result r = run(QStringLiteral("/files:%1 /fx.Resize 30, 30 /fx.Blurr /fx.savefile /exit")
                             .arg(photos.system(QStringLiteral("a.jpg"))));
    // EXPECT and not ASSERT, so that one run shows every part of the report that is missing, not
    // just the first.
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Script Runtime Error"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("fx.Blurr   'ERROR: 438: "))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("CommandLine statement: /fx.Blurr"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Stopped by a script error at photo 1 of 1")))
        << r.err.toStdString();
    EXPECT_EQ(bytesOf(photos.native(QStringLiteral("a.jpg"))), before) << "the failing photo is not saved";
}

TEST_F(ConsoleRun, CorruptPhotoStopsTheRunAndLeavesTheRestUntouched) {
    // Comes before the copy below, which needs the shared corpus.
    QV_REQUIRE_SHARED("corpus");
    photos.addPhoto(QStringLiteral("a.jpg"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QV_SHARED_DIR "/corpus/bad/jpg-missing-sos.jpg"),
                            photos.native(QStringLiteral("b.jpg"))));
    // Stands after the corrupt photo in the list, so an unchanged c.jpg shows that the run stopped
    // at b.jpg instead of skipping it.
    photos.addPhoto(QStringLiteral("c.jpg"));
    const QByteArray c = bytesOf(photos.native(QStringLiteral("c.jpg")));
    const Result r = run(QStringLiteral("/files:%1;b.jpg;c.jpg /fx.Resize 30, 30 /fx.savefile /exit")
                             .arg(photos.system(QStringLiteral("a.jpg"))));
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("b.jpg")))
        << "the report names the file: " << r.err.toStdString();
    // What was saved before the failure stays saved: a.jpg came first and keeps its new size. A
    // failing photo does not roll back the ones before it.
    EXPECT_EQ(sizeOf(photos.native(QStringLiteral("a.jpg"))), QSize(30, 30));
    EXPECT_EQ(bytesOf(photos.native(QStringLiteral("c.jpg"))), c);
    // Exactly the three photos: the failed load left no further file, hidden ones included.
    EXPECT_EQ(photos.entries().size(), 3) << photos.entries().join(u' ').toStdString();
}

TEST_F(ConsoleRun, NothingToProcessAndUnusableArguments) {
    photos.addPhoto(QStringLiteral("a.jpg"));
    // Status 2 stands for a run that could not begin, here because no entry of the list exists. A
    // run that begins and then fails ends with 1, as the script error and the corrupt photo show.
    const Result none =
        run(QStringLiteral("/files:%1 /fx.savefile /exit").arg(photos.system(QStringLiteral("none.jpg"))));
    EXPECT_EQ(none.code, 2) << none.err.toStdString();
    EXPECT_TRUE(none.err.contains(QStringLiteral("No photo matched the file list")))
        << none.err.toStdString();

    // Without a display, console mode is chosen by itself; the main window cannot be shown.
    EXPECT_EQ(run(QString(), {}).code, 2);
    // The {} replaces the default option list, so --console is not passed. The valid statement
    // after /showscriptwindow does not save the run: the request for the window alone leads to
    // status 2.
    EXPECT_EQ(run(QStringLiteral("/showscriptwindow /fx.Resize 30, 30"), {}).code, 2);
    // A CommandLine that holds nothing but /exit is a valid one and succeeds, unlike the empty one
    // above.
    EXPECT_EQ(run(QStringLiteral("/exit"), {}).code, 0);
    // The same "/exit" succeeds on the line before, so the 2 here comes from the unknown option
    // alone.
    EXPECT_EQ(run(QStringLiteral("/exit"), {QStringLiteral("--no-such-option")}).code, 2);
    const Result formats = run(QString(), {QStringLiteral("--list-formats")});
    EXPECT_EQ(formats.code, 0);
    // The listing goes to stdout. "\\b" keeps a longer number ending in 15 from matching, and " +"
    // accepts whatever padding follows the name.
    EXPECT_TRUE(formats.out.contains(QRegularExpression(QStringLiteral("\\b15  png +read yes  write yes"))))
        << formats.out.toStdString();
}

TEST_F(ConsoleRun, MessagesAndQuestionsWithoutATerminal) {
    photos.addPhoto(QStringLiteral("a.jpg"));
    const QString a = photos.system(QStringLiteral("a.jpg"));
    // The save question takes No, says so, and the run goes on without saving.
    const QByteArray before = bytesOf(photos.native(QStringLiteral("a.jpg")));
    // The photo is changed and the script ends without a save, which is what raises the question.
    // Status 0 shows that an unanswered question is not an error.
    const Result asked = run(QStringLiteral("/files:%1 /fx.Resize 30, 30 /exit").arg(a));
    EXPECT_EQ(asked.code, 0) << asked.err.toStdString();
    EXPECT_TRUE(asked.err.contains(QStringLiteral("Possible Error"))) << asked.err.toStdString();
    // Unchanged bytes are what "No" means here. The second run below depends on it too, as it
    // starts from the same a.jpg and expects 160 x 120.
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
    // The prefix "in_" is the third argument of InputBox, so the name of this file is the proof
    // that the default was taken. The script has no resize, hence the full size.
    EXPECT_EQ(sizeOf(photos.native(QStringLiteral("in_a.jpg"))), QSize(160, 120));
}

TEST_F(ConsoleRun, WindowedRunEndsAfterTheRunAndAnUnusableDisplayMeansConsoleMode) {
    photos.addPhoto(QStringLiteral("a.jpg"));
    // The headless settings serve as the base, and the platform is then chosen on top of them; the
    // three runs of this test differ only in this environment and their arguments.
    QProcessEnvironment env = headlessEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess p;
    // No "/exit": no one sees a window on the offscreen platform, so the run ends the program all the same.
    startQuorvex(p,
                 {QStringLiteral("/files:%1 /fx.Resize 50, 40 /fx.SaveFile")
                      .arg(photos.system(QStringLiteral("a.jpg")))},
                 env);
    // Returns although the command line has no "/exit"; a program still waiting for its window to
    // be closed would not get this far with status 0.
    const Result r = finish(p);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(sizeOf(photos.native(QStringLiteral("a.jpg"))), QSize(50, 40));
    EXPECT_FALSE(r.err.contains(QStringLiteral("Done:"))) << "the window shows the progress, not stderr";

    // The main window cannot be shown offscreen: a request for it exits with 2.
    QProcess w;
    startQuorvex(w, {QStringLiteral("/showscriptwindow")}, env);
    EXPECT_EQ(finish(w).code, 2);

    // A display that cannot be opened: console mode, with its summary on stderr.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // A display number no X server here uses.
    int unused = 4242;
    // An X server for display :N on this machine listens on the socket X<N> in this folder. While
    // the file exists the number may be in use, so the next one is tried: with X4242 present the
    // test uses :4243.
    while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(unused)))
        ++unused;
    // With QT_QPA_PLATFORM removed just before, the platform is no longer forced, and this DISPLAY
    // is the one the program finds and fails to open.
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(unused));
    QProcess q;
    startQuorvex(q,
                 {QStringLiteral("/files:%1 /fx.Resize 20, 10 /fx.SaveFile")
                      .arg(photos.system(QStringLiteral("a.jpg")))},
                 env);
    const Result c = finish(q);
    EXPECT_EQ(c.code, 0) << c.err.toStdString();
    // The counterpart of the offscreen run, which must not print this line: its presence on stderr
    // shows which mode was chosen. "1 photo" also checks the singular.
    EXPECT_TRUE(c.err.contains(QStringLiteral("Done: 1 photo processed"))) << c.err.toStdString();
    EXPECT_EQ(sizeOf(photos.native(QStringLiteral("a.jpg"))), QSize(20, 10));
}

// A file name that is not valid UTF-8 (Latin-1 "café.jpg") is listed, loaded and saved under its own
// bytes, not skipped.
TEST_F(ConsoleRun, FileNamesThatAreNotUtf8AreProcessed) {
    photos.addPhoto(QStringLiteral("plain.jpg"));
    // The byte 0xE9 is added after the conversion to std::string. Put into the QString it would be
    // encoded as two UTF-8 bytes, and the name would be valid again. Followed by "." it cannot be
    // part of a UTF-8 sequence.
    const std::string latin1 = (photos.dir.path() + QStringLiteral("/caf")).toStdString() + "\xe9.jpg";
    // std::rename takes the bytes as they are. From here on no helper that goes through QString
    // can name the file.
    ASSERT_EQ(std::rename(photos.native(QStringLiteral("plain.jpg")).toStdString().c_str(), latin1.c_str()),
              0);
    const Result r =
        run(QStringLiteral("/folder:%1 /fx.Resize 30, 20 /fx.SaveFile /exit").arg(photos.system()));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("1 photo processed, 1 file"))) << r.err.toStdString();
    Magick::Image image;
    // Called directly because sizeOf takes a QString, which cannot hold this name. If the file is
    // gone, the exception fails the test.
    image.ping(latin1);
    EXPECT_EQ(QSize(int(image.columns()), int(image.rows())), QSize(30, 20));
    // Counted with std::filesystem, which returns names as raw bytes. One entry means the photo
    // was saved over itself, and not beside itself under a repaired name.
    const auto names = std::filesystem::directory_iterator(photos.dir.path().toStdString());
    EXPECT_EQ(std::distance(std::filesystem::begin(names), std::filesystem::end(names)), 1)
        << "no temporary file is left";
}

// Ctrl+C and SIGTERM stop the script at its next statement: the save in progress is finished, no
// temporary file is left, and the status is 128 + the signal.
TEST_F(ConsoleRun, CtrlCAndSigtermStopTheScriptWithTheirStatus) {
    // The expected statuses follow from 128 plus the signal number: SIGINT is 2, giving 130, and
    // SIGTERM is 15, giving 143.
    for (const auto& [signal, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
        SCOPED_TRACE(signal);
        // Writes the photo anew at 160 x 120. Without this the second round would find the 40 x 30
        // left by the first, and the wait below would end before the new process had saved
        // anything.
        photos.addPhoto(QStringLiteral("a.jpg"));
        QProcess p;
        // The Do loop has no end condition, so nothing but the signal can end this run.
        startQuorvex(
            p, {QStringLiteral("--console"),
                QStringLiteral("/files:%1 /fx.savefile /cmd:Do : fx.Resize 40, 30 : fx.SaveFile : Loop /exit")
                    .arg(photos.system(QStringLiteral("a.jpg")))});
        // The process id is valid only once the process has started, and kill() with an id of 0
        // would signal the test's own process group. The wait that follows ends as soon as a 40 x
        // 30 photo is seen, after 100 x 50 ms = 5 s at the latest.
        ASSERT_TRUE(p.waitForStarted());
        // Let it save a few times, then interrupt in the middle of the loop.
        for (int i = 0; i < 100 && sizeOf(photos.native(QStringLiteral("a.jpg"))) != QSize(40, 30); ++i)
            QThread::msleep(50);
        ::kill(pid_t(p.processId()), signal);
        const Result r = finish(p);
        EXPECT_EQ(r.code, status) << r.err.toStdString();
        EXPECT_EQ(photos.entries(), QStringList{QStringLiteral("a.jpg")}) << "no temporary file is left";
        // A file cut off in the middle of a save could not be relied on to read as 40 x 30, so
        // this checks that the last save was completed or had not touched the photo.
        EXPECT_EQ(sizeOf(photos.native(QStringLiteral("a.jpg"))), QSize(40, 30));
    }
}

// An operation that reports progress rarely (a motion blur 32767 pixels long spends minutes on a
// photo) does not keep the program from ending on Ctrl+C; the photo stays as it was.
TEST_F(ConsoleRun, CtrlCEndsTheRunDuringALongOperation) {
    // Far larger than the usual 160 x 120, to make sure that the blur is still at work when the
    // signal arrives.
    photos.addPhoto(QStringLiteral("a.jpg"), {2400, 1800});
    const QByteArray before = bytesOf(photos.native(QStringLiteral("a.jpg")));
    QProcess p;
    startQuorvex(
        p, {QStringLiteral("--console"), QStringLiteral("/files:%1 /fx.MBlur 32767, 10, 0 /fx.SaveFile /exit")
                                             .arg(photos.system(QStringLiteral("a.jpg")))});
    ASSERT_TRUE(p.waitForStarted());
    // There is no output to poll for, as the save comes after the blur; a fixed wait gives the
    // program time to start, load the photo and enter the operation.
    QThread::msleep(1500);
    ::kill(pid_t(p.processId()), SIGINT);
    const Result r = finish(p);
    EXPECT_EQ(r.code, 130) << r.err.toStdString();
    // The signal came before fx.SaveFile was reached, so the file must be the very one written
    // above.
    EXPECT_EQ(bytesOf(photos.native(QStringLiteral("a.jpg"))), before);
    EXPECT_EQ(photos.entries(), QStringList{QStringLiteral("a.jpg")}) << "no temporary file is left";
}

TEST_F(ConsoleRun, EverySampleScriptRunsOnARealPhoto) {
    struct Case {
        const char* script;
        QStringList outputs;
        QSize size; // of every output; an empty size only checks that it loads
    };
    // The expected sizes follow from the 160 x 120 photo: a quarter turn gives 120 x 160, and
    // colour-separation writes three files from one photo.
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
    // Compares the number of scripts on disk with the table, so a sample added to the folder fails
    // this test until it gets a row here.
    ASSERT_EQ(scripts.entryList({QStringLiteral("*.qv3")}).size(), int(std::size(cases)))
        << "a case per script";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // A new folder for every script, apart from the one of the fixture, so that an output can
        // only come from the script being tried.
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

namespace {

TEST_F(ConsoleRun, RelativePathsAreTakenFromTheCurrentFolder) {
    photos.addPhoto(QStringLiteral("x.jpg"));
    photos.addPhoto(QStringLiteral("sub/y.jpg"));
    photos.addText(QStringLiteral("prefix.qv3"),
                   QStringLiteral("fx.SaveFileNameAddPrefix \"q_\"\r\nfx.SaveFile\r\n"));
    // Used as the working folder of every run below; the cases name their files relative to it.
    const QString here = photos.dir.path();
    struct Case {
        QStringList args;
        QStringList written; // relative to the photo folder
    };
    // In the list "sub\\y.jpg;x.jpg;y.jpg" the bare x.jpg follows an entry in sub, yet the current
    // folder is tried first: its copy has to appear as b_x.jpg beside x.jpg.
    const Case cases[] = {
        // A prefix save of a relative photo lands beside it, not at the filesystem root.
        {{QStringLiteral("/files:x.jpg /fx.SaveFileNameAddPrefix \"sepia_\" /fx.SaveFile /exit")},
         {QStringLiteral("sepia_x.jpg")}},
        // A bare name that is no file here still comes from the folder of the entry before.
        {{QStringLiteral(
             "/files:sub\\y.jpg;x.jpg;y.jpg /fx.SaveFileNameAddPrefix \"b_\" /fx.SaveFile /exit")},
         {QStringLiteral("sub/b_y.jpg"), QStringLiteral("b_x.jpg")}},
        {{QStringLiteral("/folder:sub /fx.SaveFileNameAddPrefix \"f_\" /fx.SaveFile /exit")},
         {QStringLiteral("sub/f_y.jpg")}},
        {{QStringLiteral("/files:x.jpg /loadqv3script:prefix.qv3 /exit")}, {QStringLiteral("q_x.jpg")}},
        // A sample script by its bare name, from the program's scripts folder.
        {{QStringLiteral("/files:x.jpg /loadqv3script:web-size.qv3 /exit")}, {QStringLiteral("web_x.jpg")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const Result r = runIn(here, c.args);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        // Only existence and readability matter here: sizeOf is invalid for a missing file, and
        // the test is about where the copies land.
        for (const QString& name : c.written)
            EXPECT_EQ(sizeOf(photos.native(name)).isValid(), true) << name.toStdString();
    }
    // A relative photo has no folder part. Joining an empty folder and the new name with a
    // separator would give this path in the root.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/sepia_x.jpg")));
    EXPECT_FALSE(QFile::exists(photos.native(QStringLiteral("b_y.jpg")))) << "y.jpg is no file here";
}

TEST_F(ConsoleRun, MistakesAreNamedAndExitWithTwo) {
    photos.addPhoto(QStringLiteral("a.jpg"));
    photos.addText(QStringLiteral("s.qv3"), QStringLiteral("fx.Blur\r\n"));
    const QString here = photos.dir.path();
    const QString a = photos.system(QStringLiteral("a.jpg"));
    struct Case {
        QStringList args;
        QStringList told; // each must appear on stderr
    };
    // Messages name files with "/", hence native(), while a suggested command line is shown in the
    // form that can be typed, hence the variable a. In the first case both missing entries must be
    // told, not just the first.
    const Case cases[] = {
        {{QStringLiteral("/files:%1;gone.jpg /fx.SaveFile /exit")
              .arg(photos.system(QStringLiteral("none.jpg")))},
         {QStringLiteral("no photo ") + photos.native(QStringLiteral("none.jpg")),
          QStringLiteral("no photo gone.jpg"), QStringLiteral("No photo matched the file list")}},
        {{QStringLiteral("/folder:%1 /fx.SaveFile /exit").arg(photos.system(QStringLiteral("nofolder")))},
         {QStringLiteral("no folder ") + photos.native(QStringLiteral("nofolder"))}},
        {{QStringLiteral("/files:gone.jpg /loadqv3script:%1 /exit")
              .arg(photos.system(QStringLiteral("no.qv3")))},
         {QStringLiteral("no include file ") + photos.native(QStringLiteral("no.qv3"))}},
        {{QStringLiteral("/files:") + photos.native(QStringLiteral("a.jpg")) +
          QStringLiteral(" /fx.SaveFile /exit")},
         {QStringLiteral("paths inside a CommandLine are written with \"\\\""),
          QStringLiteral("/files:") + a}},
        {{QStringLiteral("a.jpg")}, {QStringLiteral("holds no switch"), QStringLiteral("Usage: quorvex")}},
        {{photos.native(QStringLiteral("a.jpg"))}, {QStringLiteral("/files:") + a}},
        {{QStringLiteral("-h")}, {QStringLiteral("Usage: quorvex")}},
        {{QStringLiteral("-help")}, {QStringLiteral("Usage: quorvex")}},
        {{QStringLiteral("run"), QStringLiteral("x")}, {QStringLiteral("usage: quorvex run SCRIPT.qv3")}},
        {{QStringLiteral("s.qv3")}, {QStringLiteral("not available in console mode")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const Result r = runIn(here, c.args);
        // Status 2 throughout, also for -h and -help: these are answered with the usage on stderr
        // as mistakes, whereas --help below succeeds and writes to stdout.
        EXPECT_EQ(r.code, 2) << r.err.toStdString();
        for (const QString& text : c.told)
            EXPECT_TRUE(r.err.contains(text)) << text.toStdString() << " in: " << r.err.toStdString();
    }
    // A lone "--" makes everything after it the CommandLine, and --help is the full help on stdout.
    const Result help = runIn(here, {QStringLiteral("--help")});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("docs/commandline.md"))) << help.out.toStdString();
    // In the table "run" is taken as a command and gets its own usage text. After "--" the same
    // word is the CommandLine, which holds no switch.
    EXPECT_EQ(runIn(here, {QStringLiteral("--"), QStringLiteral("run")}).code, 2) << "no switch";
    // bytesOf is empty for a missing file, so this shows that a.jpg is still there with content
    // after all the refused runs.
    EXPECT_EQ(bytesOf(photos.native(QStringLiteral("a.jpg"))).isEmpty(), false);
}

TEST_F(ConsoleRun, FolderRunsTakeEachFileOnceAndLeaveOutNamesTheListCannotCarry) {
    // 100 x 80 halves without rounding: one pass at 50 % gives 50 x 40, a second would give 25 x
    // 20, so the size tells how often a file was processed.
    photos.addPhoto(QStringLiteral("b.jpg"), {100, 80});
    // ";" separates the entries of a file list, so this name would fall apart into "a" and
    // "b.jpg".
    photos.addPhoto(QStringLiteral("a;b.jpg"), {100, 80});
    photos.addPhoto(QStringLiteral("c.webp"), {100, 80});
    // Holds the ESC and BEL control characters. It is a legal file name here, and the photo has to
    // be processed like the others.
    photos.addPhoto(QStringLiteral("e\x1b[1mbold\x07.png"), {100, 80});
    // The folder is given three times below, once with a "\\" at its end, so comparing the
    // switches as plain text would not be enough to find the repeats.
    const QString d = photos.system();
    // An in-place resize to 50 %, the folder named twice and once more through /folderall:.
    const Result r =
        run(QStringLiteral("/folder:%1;%1\\ /folderall:%1 /fx.ResizePercent 50 /fx.SaveFile /exit").arg(d));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(sizeOf(photos.native(QStringLiteral("b.jpg"))), QSize(50, 40)) << "resized once";
    EXPECT_EQ(sizeOf(photos.native(QStringLiteral("c.webp"))), QSize(50, 40)) << "webp is scanned too";
    EXPECT_EQ(sizeOf(photos.native(QStringLiteral("a;b.jpg"))), QSize(100, 80)) << "left out";
    EXPECT_TRUE(r.err.contains(QStringLiteral("left out ") + photos.native(QStringLiteral("a;b.jpg"))))
        << r.err.toStdString();
    // Three of the four files: b.jpg, c.webp and the one with control characters. The photo with
    // ";" in its name is not counted.
    EXPECT_TRUE(r.err.contains(QStringLiteral("Done: 3 photos processed, 3 files written")))
        << r.err.toStdString();
    // A name holding an escape sequence is shown escaped, never sent to the terminal raw.
    EXPECT_FALSE(r.err.contains(QChar(0x1b))) << r.err.toStdString();
    // The escaped form as it is printed: ESC becomes a backslash and "e", BEL becomes "\\x07". The
    // doubled backslashes are those of the C++ literal.
    EXPECT_TRUE(r.err.contains(QStringLiteral("e\\e[1mbold\\x07.png"))) << r.err.toStdString();
}

TEST_F(ConsoleRun, ScriptLinesThatTakeNoPartAreToldWithTheirLineNumbers) {
    photos.addPhoto(QStringLiteral("a.jpg"));
    // The line numbers checked below follow from this text: 1 is the comment, 2 the For, 3
    // fx.Blur, 4 the Next, 5 the indented fx.Sharpen and 6 the Resize with a "/" in it. Adding or
    // removing a line shifts them all.
    photos.addText(QStringLiteral("loop.qv3"),
                   QStringLiteral("// three blurs?\nFor i = 1 To 3\nfx.Blur\nNext\n"
                                  "  fx.Sharpen 5\nfx.Resize fx.ImagWidth / 2, 10\n"));
    // The script is loaded twice so that the count below can tell whether a note is repeated.
    const Result r =
        run(QStringLiteral("/files:%1 /loadqv3script:%2 /loadqv3script:%2 /exit")
                .arg(photos.system(QStringLiteral("a.jpg")), photos.system(QStringLiteral("loop.qv3"))));
    const QString file = photos.native(QStringLiteral("loop.qv3"));
    for (const int line : {2, 4, 5}) {
        const QString note = QStringLiteral("%1 line %2 takes no part in a run").arg(file).arg(line);
        // Exactly one note per line, although the file is named twice in the command line.
        EXPECT_EQ(r.err.count(note), 1) << note.toStdString() << " in: " << r.err.toStdString();
    }
    // "/" starts the next switch of a CommandLine, so "fx.Resize fx.ImagWidth / 2, 10" is cut
    // after the name.
    EXPECT_TRUE(r.err.contains(QStringLiteral("line 6: \"/\" ends the statement there")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("cmd:"))) << "says how to write it";
}

TEST_F(ConsoleRun, SummaryCountsDistinctFilesWritten) {
    for (int i = 1; i <= 9; ++i)
        photos.addPhoto(QStringLiteral("%1.jpg").arg(i));
    // All nine photos are saved to this one name, each over the one before.
    const QString out = photos.system(QStringLiteral("one.jpg"));
    // Both texts go in with one arg() call, so a "%" sequence inside the first path is not taken
    // for a place to fill.
    const Result r = run(QStringLiteral("/files:%1;2.jpg;3.jpg;4.jpg;5.jpg;6.jpg;7.jpg;8.jpg;9.jpg "
                                        "/fx.SaveFileName = \"%2\" /fx.SaveFile /exit")
                             .arg(photos.system(QStringLiteral("1.jpg")), out));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Nine saves leave a single file, and the summary has to count files, not saves; the repeats
    // are told separately with the name.
    EXPECT_TRUE(r.err.contains(QStringLiteral("9 photos processed, 1 file written"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(photos.native(QStringLiteral("one.jpg")) + QStringLiteral(" (9 times)")))
        << r.err.toStdString();
}

} // namespace

namespace {

// The box around the bright pixels of an image (text drawn in white on black).
QRect brightBox(const QString& nativePath) {
    Magick::Image image(nativePath.toStdString());
    // Starts as a null rectangle, which takes on the first bright pixel when united with it. With
    // no pixel above a shade of 0.6 it stays empty, and faint edges of the letters do not widen
    // it.
    QRect box;
    for (size_t y = 0; y < image.rows(); ++y)
        for (size_t x = 0; x < image.columns(); ++x)
            if (Magick::ColorGray(image.pixelColor(ssize_t(x), ssize_t(y))).shade() > 0.6)
                box |= QRect(int(x), int(y), 1, 1);
    return box;
}

TEST_F(ConsoleRun, WatermarkIsSizedFromThePhotoAndSitsInTheLowerLeftCorner) {
    // Both orientations at two scales. The shorter side is 200 for the first two and 900 for the
    // others, so a text of fixed size or one sized from the width alone would miss a limit.
    const QSize sizes[] = {{300, 200}, {200, 300}, {1200, 900}, {900, 1200}};
    for (const QSize size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        const QString name = QStringLiteral("%1x%2.png").arg(size.width()).arg(size.height());
        // On plain black the drawn text is the only bright part, and PNG keeps it free of the
        // noise that JPEG would add around the letters.
        Magick::Image black(Magick::Geometry(size_t(size.width()), size_t(size.height())),
                            Magick::Color("black"));
        black.write(photos.native(name).toStdString());
        const Result r =
            run(QStringLiteral("/files:%1 /loadqv3script:%2 /exit")
                    .arg(photos.system(name),
                         toSystemPath(QStringLiteral(QV_SOURCE_DIR "/scripts/text-watermark.qv3"))));
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const QRect text = brightBox(photos.native(QStringLiteral("marked_") + name));
        // Has to hold before the edges are looked at, since those of an empty box say nothing
        // about a text.
        ASSERT_FALSE(text.isEmpty());
        // The limits below scale with the shorter side, in whole numbers. For 300 x 200 it is 200:
        // left at most 10, bottom from 187 to 198, height from 4 to 16. For 1200 x 900 it is 900:
        // left at most 45, bottom from 840 to 898, height from 20 to 75.
        const int side = std::min(size.width(), size.height());
        EXPECT_LE(text.left(), side / 20) << "near the left edge";
        EXPECT_GE(text.bottom(), size.height() - side / 15) << "near the bottom edge";
        EXPECT_LT(text.bottom(), size.height() - 1) << "inside the photo";
        EXPECT_GE(text.height(), side / 45) << "sized from the photo";
        EXPECT_LE(text.height(), side / 12);
    }
}

} // namespace

namespace {

TEST_F(ConsoleRun, RecipesOfTheCommandLineGuideWork) {
    photos.addPhoto(QStringLiteral("a.jpg"));
    photos.addPhoto(QStringLiteral("b.jpg"));
    // Made before the runs, as the recipes save into it by name.
    QDir(photos.dir.path()).mkdir(QStringLiteral("out"));
    const QString a = photos.system(QStringLiteral("a.jpg"));
    // Ends with "\\" so that a script can append a file name directly. The backslash is no escape
    // character in the script's strings, so it does not swallow the quote that follows.
    const QString out = photos.system(QStringLiteral("out")) + QLatin1Char('\\');
    struct Case {
        QString commandLine;
        QStringList written;
    };
    // InStrRev finds the last "\\", and Mid takes what follows it, leaving "a.jpg". Counter begins
    // empty and counts as 0; ExecuteGlobal keeps it between photos, and Right("000" & n, 4) pads
    // it: 1 gives "0001", 12 would give "0012".
    const Case cases[] = {
        // Copies in another folder, under the photos' own names.
        {QStringLiteral(
             "/files:%1;b.jpg /fx.SaveFileName = \"%2\" & Mid(fx.filename, InStrRev(fx.filename, \"\\\") "
             "+ 1) /fx.SaveFile /exit")
             .arg(a, out),
         {QStringLiteral("out/a.jpg"), QStringLiteral("out/b.jpg")}},
        // A counter across photos.
        {QStringLiteral(
             "/files:%1;b.jpg /cmd:ExecuteGlobal \"Counter = Counter + 1\" /cmd:n = Eval(\"Counter\") "
             "/fx.SaveFileName = \"%2photo_\" & Right(\"000\" & n, 4) & \".jpg\" /fx.SaveFile /exit")
             .arg(a, out),
         {QStringLiteral("out/photo_0001.jpg"), QStringLiteral("out/photo_0002.jpg")}},
        // The template's NoExtension, and a "/" in a text written as Chr(47).
        {QStringLiteral(
             "/files:%1 /fx.DrawText 2, 2, \"1\" & Chr(47) & \"2\", RGB(255, 255, 255) "
             "/fx.SaveFileName = NoExtension(fx.filename) & \".bmp\" /fx.SaveFileType = 1 /fx.SaveFile /exit")
             .arg(a),
         {QStringLiteral("a.bmp")}},
        // A block on one cmd: line.
        {QStringLiteral("/files:%1 /cmd:For i = 1 To 2 : fx.ResizePercent 50 : Next "
                        "/fx.SaveFileNameAddPrefix \"q_\" /fx.SaveFile /exit")
             .arg(a),
         {QStringLiteral("q_a.jpg")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine.toStdString());
        const Result r = run(c.commandLine);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        for (const QString& name : c.written)
            EXPECT_TRUE(sizeOf(photos.native(name)).isValid()) << name.toStdString();
    }
    // The loop halves the photo twice: 160 x 120 to 80 x 60 to 40 x 30. It also depends on the
    // recipes before it leaving a.jpg itself at full size.
    EXPECT_EQ(sizeOf(photos.native(QStringLiteral("q_a.jpg"))), QSize(40, 30));
}

} // namespace
