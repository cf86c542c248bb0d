// Tests of the dispatcher: quotes, includes and their bound, the window and the processing branch.
#include "engine/dispatcher.h"
#include "support/paths.h"
#include "support/scripteduserinterface.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "qstringprinter.h"

using namespace qv::engine;
using namespace qv::support;

namespace {

// Records every run and returns a preset result.
class RecordingRunner : public ScriptRunner {
public:
    QString runScript(const QString& script, bool preview) override {
        scripts << script;
        previews << preview;
        return result;
    }
    QString runAssembled(const AssembledRun& run, bool preview) override {
        runs << run;
        return ScriptRunner::runAssembled(run, preview);
    }
    QStringList scripts;
    QList<bool> previews;
    QList<AssembledRun> runs;
    QString result;
};

class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        put("template.txt",
            "Sub Main()\r\n'{MainCode}'\r\nEnd Sub\r\nSub ProcessEffects(f)\r\n'{EffectsScript}'\r\n"
            "End Sub\r\n");
        put("a.jpg", "x");
        m_options.defaultTemplate = sys("template.txt");
    }
    void put(const char* name, const QByteArray& data) {
        QFile f(m_dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    QString sys(const char* name) const { return toSystemPath(m_dir.filePath(QLatin1String(name))); }
    DispatchOutcome dispatch(const QString& text, bool preview = false) {
        Dispatcher dispatcher(m_ui, m_runner, m_options);
        return dispatcher.dispatch(text, preview);
    }
    QString prepared(const QString& text) {
        Dispatcher dispatcher(m_ui, m_runner, m_options);
        return dispatcher.prepare(text).text;
    }
    QStringList uiKinds() const {
        QStringList kinds;
        for (const auto& c : m_ui.calls())
            kinds << c.kind;
        return kinds;
    }

    QTemporaryDir m_dir;
    ScriptedUserInterface m_ui;
    RecordingRunner m_runner;
    AssemblyOptions m_options;
};

TEST_F(DispatcherTest, BranchesAndWhatTheyShow) {
    const QString files = QStringLiteral("/files:") + sys("a.jpg");
    const struct {
        QString text;
        Branch branch;
        bool ran;
        QStringList ui;
    } cases[] = {
        {QString(), Branch::Window, false, {"showMainWindow"}},
        {QStringLiteral("\"\""), Branch::Window, false, {"showMainWindow"}},
        {QStringLiteral(" /EXIT "), Branch::Nothing, false, {}},
        {QStringLiteral("\"/exit\""), Branch::Nothing, false, {}},
        {QStringLiteral("/ShowScriptWindow"), Branch::Window, false, {"showMainWindow"}},
        {QStringLiteral("/showscriptwindow /fx.Blur"),
         Branch::Window,
         false,
         {"showMainWindow", "showCommandLineScreen"}},
        {files + QStringLiteral(" /showscriptwindow /scriptfile:x /fx.SaveFile"),
         Branch::Assembled,
         false,
         {"showMainWindow"}},
        {files + QStringLiteral(" /fx.Blur /fx.savefile"), Branch::Run, true, {"showMainWindow"}},
        {QStringLiteral("\"") + files + QStringLiteral(" /fx.savefile /exit\""),
         Branch::Run,
         true,
         {"endProgram"}},
        {files + QStringLiteral(" /exit /fx.savefile"), Branch::Run, true, {"endProgram"}},
    };
    for (const auto& c : cases) {
        m_ui.clear();
        m_runner.scripts.clear();
        const DispatchOutcome outcome = dispatch(c.text);
        EXPECT_EQ(outcome.branch, c.branch) << c.text.toStdString();
        EXPECT_EQ(m_runner.scripts.size(), c.ran ? 1 : 0) << c.text.toStdString();
        EXPECT_EQ(uiKinds(), c.ui) << c.text.toStdString();
        EXPECT_EQ(outcome.ended, c.ui.contains(QStringLiteral("endProgram")));
    }
}

TEST_F(DispatcherTest, WindowBranchPutsEachEffectOnItsOwnLine) {
    dispatch(QStringLiteral("/showscriptwindow /fx.Resize 30, 30 /FX.SaveFile "));
    const auto screens = m_ui.callsOf(QStringLiteral("showCommandLineScreen"));
    ASSERT_EQ(screens.size(), 1);
    EXPECT_EQ(screens[0].args.front(), QStringLiteral("/fx.Resize 30, 30 \r\n/fx.SaveFile"));
    EXPECT_TRUE(m_runner.scripts.isEmpty());
}

TEST_F(DispatcherTest, RunResultReachesTheCallerUnlessTheProgramEnds) {
    m_runner.result = QStringLiteral("Error was found: 13");
    const QString files = QStringLiteral("/files:") + sys("a.jpg") + QStringLiteral(" /fx.savefile");
    Dispatcher dispatcher(m_ui, m_runner, m_options);
    EXPECT_EQ(dispatcher.RunCommandLine(files, true), QStringLiteral("Error was found: 13"));
    EXPECT_EQ(dispatcher.RunCommandLine(files + QStringLiteral(" /exit"), true), QString());
    EXPECT_EQ(m_runner.previews, (QList<bool>{true, true}));
    ASSERT_EQ(m_runner.runs.size(), 2);
    EXPECT_EQ(m_runner.runs[0].photoCount, 1);
    EXPECT_TRUE(m_runner.scripts[0].contains(QStringLiteral("ProcessEffects \"") + sys("a.jpg")));
}

TEST_F(DispatcherTest, SaveQuestionAnswerChangesTheRunAndStillEnds) {
    m_ui.queueAnswer(Answer::Yes);
    const DispatchOutcome outcome =
        dispatch(QStringLiteral("/files:") + sys("a.jpg") + QStringLiteral(" /exit"));
    ASSERT_EQ(m_runner.runs.size(), 1);
    EXPECT_TRUE(m_runner.scripts[0].contains(QStringLiteral("fx.savefile \r\nprogress.show\r\n")));
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(uiKinds(), (QStringList{"messageBox", "endProgram"}));
}

TEST_F(DispatcherTest, IncludesExpand) {
    put("cmd.txt", (QStringLiteral("/files:") + sys("a.jpg") + QStringLiteral(" /fx.SaveFile ")).toUtf8());
    put("script.qv3", "// header\r\nfx.Blur\r\n\r\nfx.SaveFile\r\n");
    put("nested.txt", (QStringLiteral("/fx.Sharpen 5 /loadcmdscript:") + sys("cmd.txt")).toUtf8());
    put("inqv3.qv3", (QStringLiteral("fx.Blur\r\nloadcmdscript:") + sys("cmd.txt")).toUtf8());
    put("empty.txt", "");
    put("lines.txt", "/fx.a\r\n/fx.b\r\n");
    // Files written on Linux or an old Mac: the comment ends at its line, not at the end of the file.
    put("lf.qv3", "// header\nfx.Blur\n\nfx.SaveFile\n");
    put("cr.qv3", "// header\rfx.Blur\r\rfx.SaveFile\r");
    put("lf.txt", "/fx.a\n/fx.b\n");
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {QStringLiteral("/loadcmdscript:") + sys("cmd.txt") + QStringLiteral(" /exit"),
         QStringLiteral("/files:") + sys("a.jpg") + QStringLiteral(" /fx.SaveFile /exit")},
        {QStringLiteral("/LoadCmdScript:") + sys("nested.txt"),
         QStringLiteral("/fx.Sharpen 5 /files:") + sys("a.jpg") + QStringLiteral(" /fx.SaveFile ")},
        {QStringLiteral("/files:x /loadqv3script:") + sys("script.qv3"),
         QStringLiteral("/files:x  /fx.Blur /fx.SaveFile")},
        // A command-file include that arrives inside a script is not expanded.
        {QStringLiteral("/loadqv3script:") + sys("inqv3.qv3"),
         QStringLiteral(" /fx.Blur /loadcmdscript:") + sys("cmd.txt")},
        {QStringLiteral("/fx.a /loadcmdscript:") + sys("missing.txt") + QStringLiteral("/fx.b"),
         QStringLiteral("/fx.a /fx.b")},
        {QStringLiteral("/fx.a /loadcmdscript:") + sys("empty.txt") + QStringLiteral(" /loadqv3script:/fx.b"),
         QStringLiteral("/fx.a /fx.b")},
        // A path written with forward slashes is cut at its first one.
        {QStringLiteral("/fx.a /loadcmdscript:c:/p/cmd.txt"), QStringLiteral("/fx.a /p/cmd.txt")},
        {QStringLiteral("/loadcmdscript:") + sys("lines.txt") + QStringLiteral("/fx.c"),
         QStringLiteral("/fx.a/fx.b/fx.c")},
        {QStringLiteral("\"/fx.a\r\n /fx.b\""), QStringLiteral("/fx.a /fx.b")},
        {QStringLiteral("/files:x /loadqv3script:") + sys("lf.qv3"),
         QStringLiteral("/files:x  /fx.Blur /fx.SaveFile")},
        {QStringLiteral("/files:x /loadqv3script:") + sys("cr.qv3"),
         QStringLiteral("/files:x  /fx.Blur /fx.SaveFile")},
        {QStringLiteral("/loadcmdscript:") + sys("lf.txt") + QStringLiteral("/fx.c"),
         QStringLiteral("/fx.a/fx.b/fx.c")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(prepared(c.text), c.expected) << c.text.toStdString();
}

TEST_F(DispatcherTest, IncludesThatBringNothingAreTold) {
    put("empty.txt", "");
    put("loop.qv3", "For i = 1 To 2\r\nfx.Blur\r\nNext\r\n");
    QStringList notes;
    m_options.note = [&notes](const QString& note) { notes << note; };
    Dispatcher dispatcher(m_ui, m_runner, m_options);
    dispatcher.prepare(
        QStringLiteral("/loadcmdscript:%1 /loadcmdscript:%2 /loadqv3script:%3/loadqv3script:%3 "
                       "/loadqv3script:/home/me/s.qv3")
            .arg(sys("missing.txt"), sys("empty.txt"), sys("loop.qv3")));
    ASSERT_EQ(notes.size(), 5) << notes.join(u'\n').toStdString();
    EXPECT_EQ(
        notes[0],
        QStringLiteral("quorvex: no include file %1 (/loadcmdscript:)").arg(displayPath(sys("missing.txt"))));
    EXPECT_EQ(
        notes[1],
        QStringLiteral("quorvex: include file %1 is empty or too large").arg(displayPath(sys("empty.txt"))));
    // Each line of the script file once, though it is included twice.
    EXPECT_TRUE(notes[2].contains(QStringLiteral("line 1 takes no part"))) << notes[2].toStdString();
    EXPECT_TRUE(notes[3].contains(QStringLiteral("line 3 takes no part"))) << notes[3].toStdString();
    EXPECT_TRUE(notes[4].contains(QStringLiteral("(/loadqv3script:\\home\\me\\s.qv3)")))
        << notes[4].toStdString();

    // Without a sink (the window program) nothing is told and nothing else changes.
    notes.clear();
    m_options.note = nullptr;
    Dispatcher(m_ui, m_runner, m_options).prepare(QStringLiteral("/loadcmdscript:") + sys("missing.txt"));
    EXPECT_TRUE(notes.isEmpty());
}

TEST_F(DispatcherTest, SelfIncludingFilesAreBounded) {
    // One file includes itself; another includes itself twice, which doubles the text each round.
    put("self.txt", (QStringLiteral("/fx.a /loadcmdscript:") + sys("self.txt")).toUtf8());
    put("twice.txt",
        (QStringLiteral("/fx.b /loadcmdscript:%1/loadcmdscript:%1").arg(sys("twice.txt"))).toUtf8());
    const QString once = prepared(QStringLiteral("/loadcmdscript:") + sys("self.txt"));
    EXPECT_EQ(once, QStringLiteral("/fx.a ").repeated(Dispatcher::MaxIncludeExpansions));

    // Once the size bound stops an expansion, the includes after it are dropped as well.
    put("small.qv3", "fx.Small");
    const QString doubled = prepared(QStringLiteral("/loadcmdscript:") + sys("twice.txt") +
                                     QStringLiteral("/loadqv3script:") + sys("small.qv3"));
    EXPECT_LE(doubled.size(), Dispatcher::MaxExpandedLength);
    EXPECT_FALSE(doubled.contains(QStringLiteral("load"), Qt::CaseInsensitive));
    EXPECT_FALSE(doubled.contains(QStringLiteral("fx.Small")));
    EXPECT_EQ(doubled.count(QStringLiteral("/fx.b ")) * 6, doubled.size());
}

TEST_F(DispatcherTest, StartUpEndsAtOnceOnExit) {
    Dispatcher dispatcher(m_ui, m_runner, m_options);
    EXPECT_EQ(dispatcher.startUp(QStringLiteral("  /Exit  ")).branch, Branch::Nothing);
    EXPECT_TRUE(m_ui.calls().isEmpty());
    EXPECT_EQ(dispatcher.startUp(QString()).branch, Branch::Window);
}

} // namespace
