// Runs the quorvex program: translations, dry runs on real photos, version, help and argument errors.
#include "support/paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "qstringprinter.h"

#include "../sharedcorpus.h"

namespace {

using qv::support::toSystemPath;

// Starts the built program as a child process and compares its exit code and both output streams
// with expected text. The tests build an argument list, writing scripts to a temporary folder
// where they need input files, and pass it to quorvex(), which blocks until the run ends and hands
// back a Result. Standard input is the null device and no display is offered, so a run depends on
// its arguments and files rather than on the desktop session. A code of -1 marks a run that gave
// no exit code of its own.
struct Result {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// A timeout or a failed start gives the default Result with empty streams, while a crash gives -1
// but keeps whatever was printed.
Result quorvex(const QStringList& args, const QString& workingFolder = QString()) {
    QProcess p;
    p.setProgram(QStringLiteral(QV_QUORVEX_EXE));
    p.setArguments(args);
    if (!workingFolder.isEmpty()) p.setWorkingDirectory(workingFolder);
    p.setStandardInputFile(QProcess::nullDevice()); // never a terminal: questions cannot wait
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child would otherwise inherit both variables from a desktop session, and the last test
    // relies on there being no display.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    p.setProcessEnvironment(env);
    p.start();
    // This is also false when the program could not be started, so a wrong executable path ends
    // here too.
    if (!p.waitForFinished(60000)) {
        p.kill();
        // The second wait lets the killed process end before the QProcess is destroyed.
        p.waitForFinished();
        return {};
    }
    // exitCode() means nothing after a crash, so the exit status is checked first.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

QString photosFolder() {
    return QStringLiteral(QV_SHARED_DIR "/photos");
}

TEST(QuorvexProgramTest, DryRunOfAFolderOfRealPhotos) {
    QV_REQUIRE_SHARED("photos");
    const QStringList photos =
        QDir(photosFolder()).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(photos.isEmpty());
    // This text goes both into the argument and into the expected lines, which must agree
    // character by character, so it is resolved once and reused.
    const QString folder = toSystemPath(QDir(photosFolder()).canonicalPath());
    // "30," and "30" are two separate arguments; the script must show them joined with a blank, as
    // "30, 30 ".
    const Result r = quorvex({QStringLiteral("--dry-run"), QStringLiteral("/folder:") + folder,
                              QStringLiteral("/fx.Resize"), QStringLiteral("30,"), QStringLiteral("30"),
                              QStringLiteral("/fx.savefile")});
    ASSERT_EQ(r.code, 0) << r.err.constData();
    const QString script = QString::fromUtf8(r.out);
    QStringList expected;
    for (const QString& name : photos)
        expected << QStringLiteral("ProcessEffects \"%1\\%2\"").arg(folder, name);
    QStringList calls;
    // The split needs CR LF: with bare LF the output would stay in one piece and the lists would
    // differ. Comparing whole lists checks the number of photos and their name order as well as
    // the paths.
    for (const QString& line : script.split(QStringLiteral("\r\n")))
        if (line.startsWith(QLatin1String("ProcessEffects "))) calls << line;
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(
        script.contains(QStringLiteral("\r\nfx.Resize 30, 30 \r\nfx.savefile \r\nprogress.show\r\n")));
    EXPECT_FALSE(script.contains(QLatin1Char('\n') + QStringLiteral("'{"))); // the markers are gone
    EXPECT_TRUE(r.err.isEmpty()) << r.err.constData();                       // nothing was asked
}

TEST(QuorvexProgramTest, DryRunExpandsIncludesAndAnswersTheSaveQuestion) {
    QV_REQUIRE_SHARED("photos");
    QTemporaryDir dir;
    const QString photo =
        toSystemPath(QDir(photosFolder()).canonicalPath()) + QStringLiteral("\\nikon-d3100.jpg");
    QFile cmd(dir.filePath(QStringLiteral("cmd.txt")));
    ASSERT_TRUE(cmd.open(QIODevice::WriteOnly));
    cmd.write((QStringLiteral("/files:") + photo + QStringLiteral(" /fx.Blur\r\n")).toUtf8());
    // Closing writes the buffered text out, so the child process finds the complete file.
    cmd.close();
    const QString include = QStringLiteral("/loadcmdscript:") + toSystemPath(cmd.fileName());

    // Both answers run on the same include. Without --yes the null input supplies no answer and
    // the script must stay without fx.savefile; with it the line appears before progress.show.
    for (const bool yes : {false, true}) {
        QStringList args = {QStringLiteral("--dry-run"), include, QStringLiteral("/exit")};
        if (yes) args.prepend(QStringLiteral("--yes"));
        const Result r = quorvex(args);
        ASSERT_EQ(r.code, 0) << r.err.constData();
        // The include's final CR LF is removed, so its last switch runs into "/exit" without a blank.
        const QString script = QString::fromUtf8(r.out);
        // The blank before the closing quote is the one that separates the path from "/fx.Blur" in
        // the include; it stays part of the file name.
        EXPECT_TRUE(script.contains(QStringLiteral("ProcessEffects \"") + photo + QStringLiteral(" \"\r\n")));
        // Comparing with yes and !yes demands that exactly one of the two endings is present in
        // each run.
        EXPECT_EQ(script.contains(QStringLiteral("fx.Blur\r\nfx.savefile \r\nprogress.show\r\n")), yes);
        EXPECT_EQ(script.contains(QStringLiteral("fx.Blur\r\nprogress.show\r\n")), !yes);
        EXPECT_TRUE(r.err.contains("Possible Error: fx.savefile is never called.")) << r.err.constData();
    }
}

TEST(QuorvexProgramTest, TranslationsAndInformation) {
    QTemporaryDir dir;
    QFile script(dir.filePath(QStringLiteral("s.qv3")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("// header\r\nfx.Resize 640, 480\r\nfx.SaveFile\r\n");
    script.close();
    QFile lfScript(dir.filePath(QStringLiteral("lf.qv3")));
    ASSERT_TRUE(lfScript.open(QIODevice::WriteOnly));
    lfScript.write("// header\nfx.Resize 640, 480\nfx.SaveFile\n");
    lfScript.close();
    // Each row holds the arguments, the exit code and the exact standard output. A missing script
    // gives 1, while an unknown option or a rejected combination gives 2, both with empty output.
    const struct {
        QStringList args;
        int code;
        QByteArray out;
    } cases[] = {
        {{"--to-script", "/files:c:\\1.jpg;2.jpg", "/fx.Diffuse", "/fx.savefile"},
         0,
         "\r\nfx.Diffuse \r\nfx.savefile\n"},
        {{"--to-commandline", script.fileName()}, 0, " /fx.Resize 640, 480 /fx.SaveFile\n"},
        {{"--to-commandline", toSystemPath(script.fileName())}, 0, " /fx.Resize 640, 480 /fx.SaveFile\n"},
        {{"--to-commandline", lfScript.fileName()}, 0, " /fx.Resize 640, 480 /fx.SaveFile\n"},
        {{"--to-commandline", dir.filePath(QStringLiteral("missing.qv3"))}, 1, ""},
        {{"--version"}, 0, "Quorvex 3 Scripting Edition 3.0.0.36\n"},
        {{"--frobnicate"}, 2, ""},
        {{"--version", "--help"}, 2, ""},
        {{"--yes", "/exit"}, 2, ""},
        {{"/EXIT"}, 0, ""},
        {{"--dry-run", "/exit"}, 0, ""},
    };
    for (const auto& c : cases) {
        const Result r = quorvex(c.args);
        // The error text is not compared; it is only printed when the code differs.
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString() << r.err.constData();
        EXPECT_EQ(r.out, c.out) << c.args.join(' ').toStdString();
    }
    const Result help = quorvex({QStringLiteral("--help")});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains("--to-commandline"));
}

TEST(QuorvexProgramTest, WindowRequestsWithoutADisplayExitWithTwo) {
    for (const char* arg : {"", "/showscriptwindow /fx.Blur"}) {
        // An empty entry stands for no arguments at all, since a list holding "" would pass one
        // empty argument. The other entry goes over as a single argument with a blank inside.
        const Result r = quorvex(QString::fromLatin1(arg).isEmpty() ? QStringList() : QStringList{arg});
        EXPECT_EQ(r.code, 2) << arg;
        EXPECT_TRUE(r.err.contains("no display")) << r.err.constData();
    }
}

} // namespace
