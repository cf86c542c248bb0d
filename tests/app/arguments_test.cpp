// Tests of the quorvex argument parser.
#include "app/quorvex/arguments.h"
#include "app/quorvex/terminalpaths.h"
#include "support/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "qstringprinter.h"

using namespace qv::app;

namespace {

TEST(ArgumentsTest, LeadingDoubleDashArgumentsAreOptions) {
    const struct {
        QStringList args;
        QStringList options;
        const char* commandLine;
        bool error;
    } cases[] = {
        {{}, {}, "", false},
        {{"/files:a.jpg;b.jpg", "/fx.Resize", "30,", "30"},
         {},
         "/files:a.jpg;b.jpg /fx.Resize 30, 30",
         false},
        {{"/files:a b.jpg /fx.Blur"}, {}, "/files:a b.jpg /fx.Blur", false},
        {{"--dry-run", "--yes", "/files:a.jpg", "--version"},
         {"dry-run", "yes"},
         "/files:a.jpg --version",
         false},
        {{"--to-script", "--", "--not-an-option", "/fx.a"}, {"to-script"}, "--not-an-option /fx.a", false},
        {{"--version", "--"}, {"version"}, "", false},
        {{"x", "--help"}, {}, "x --help", false},
        {{"--bogus", "/fx.a"}, {}, "", true},
        {{"--help=yes"}, {}, "", true},
    };
    for (const auto& c : cases) {
        const ParsedArguments parsed = parseArguments(c.args);
        EXPECT_EQ(parsed.options.keys(), c.options) << c.args.join(' ').toStdString();
        EXPECT_EQ(parsed.commandLine, QLatin1String(c.commandLine)) << c.args.join(' ').toStdString();
        EXPECT_EQ(!parsed.error.isEmpty(), c.error) << c.args.join(' ').toStdString();
    }
}

TEST(ArgumentsTest, OptionsWithValuesCanBeAdded) {
    const QList<OptionSpec> known = {{QStringLiteral("timeout"), QStringLiteral("seconds"), true},
                                     {QStringLiteral("console"), QStringLiteral("no windows")}};
    const ParsedArguments parsed = parseArguments(
        {QStringLiteral("--timeout=30"), QStringLiteral("--console"), QStringLiteral("/exit")}, known);
    EXPECT_EQ(parsed.options.value(QStringLiteral("timeout")), QStringLiteral("30"));
    EXPECT_TRUE(parsed.has(QStringLiteral("console")));
    EXPECT_EQ(parsed.commandLine, QStringLiteral("/exit"));
    EXPECT_FALSE(parseArguments({QStringLiteral("--timeout")}, known).error.isEmpty());
    EXPECT_TRUE(helpText().contains(QStringLiteral("--dry-run")));
}

TEST(ArgumentsTest, RunALoneScriptFileAndShortHelpAreRequestsOfTheirOwn) {
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("s.qv3"));
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const struct {
        QStringList args;
        Request request;
    } cases[] = {
        {{"run"}, Request::FrontEnd},
        {{"--yes", "run", "a.jpg"}, Request::FrontEnd},
        {{"-h"}, Request::Usage},
        {{"-help"}, Request::Usage},
        {{"-h", "x"}, Request::CommandLine},
        {{script}, Request::OpenScript},
        {{dir.filePath(QStringLiteral("missing.qv3"))}, Request::CommandLine},
        {{script, "/exit"}, Request::CommandLine},
        {{"--", "run"}, Request::CommandLine}, // after a lone "--" everything is the CommandLine
        {{"--", script}, Request::CommandLine},
        {{"photo.jpg"}, Request::CommandLine},
    };
    for (const auto& c : cases) {
        const ParsedArguments parsed = parseArguments(c.args);
        EXPECT_EQ(int(parsed.request), int(c.request)) << c.args.join(' ').toStdString();
    }
    EXPECT_EQ(parseArguments({script}).scriptFile, script);
}

TEST(TerminalPathsTest, RelativePathsBecomeAbsoluteFromTheCurrentFolder) {
    QTemporaryDir cwd;
    QTemporaryDir scripts;
    for (const QString& path :
         {cwd.filePath(QStringLiteral("a.jpg")), cwd.filePath(QStringLiteral("sub/b.jpg")),
          cwd.filePath(QStringLiteral("mine.qv3")), scripts.filePath(QStringLiteral("web.qv3"))}) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString here = qv::support::toSystemPath(cwd.path());
    const QString samples = qv::support::toSystemPath(scripts.path());
    const struct {
        QString text;
        QString expected; // %1 the current folder, %2 the scripts folder
    } cases[] = {
        // Existing files become absolute; a name that is no file here keeps the bare-name rule.
        {"/files:a.jpg;sub\\b.jpg;b.jpg /fx.SaveFile", "/files:%1\\a.jpg;%1\\sub\\b.jpg;b.jpg /fx.SaveFile"},
        {"/files:\\abs\\a.jpg;a.jpg  /exit", "/files:\\abs\\a.jpg;%1\\a.jpg  /exit"},
        // Folders and templates always; blanks around a piece stay where they were.
        {"/folder: sub ;\\x;gone /folderall:. /scriptfile:t.txt /exit",
         "/folder: %1\\sub ;\\x;%1\\gone /folderall:%1 /scriptfile:%1\\t.txt /exit"},
        // Every include; a script file found neither here nor as written comes from the samples.
        {"/loadqv3script:mine.qv3 /loadqv3script:web.qv3 /LoadCmdScript:c.txt/loadqv3script:web.qv3",
         "/loadqv3script:%1\\mine.qv3 /loadqv3script:%2\\web.qv3 /LoadCmdScript:%1\\c.txt"
         "/loadqv3script:%2\\web.qv3"},
        {"/loadcmdscript:web.qv3", "/loadcmdscript:%1\\web.qv3"},
        {"/fx.Resize 30, 30 /cmd:x = 1", "/fx.Resize 30, 30 /cmd:x = 1"},
        {"/files:", "/files:"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(absoluteCommandLinePaths(c.text, cwd.path(), scripts.path()), c.expected.arg(here, samples))
            << c.text.toStdString();
}

} // namespace
