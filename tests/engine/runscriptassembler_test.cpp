// Tests of run-script assembly: templates, file lists, folders, the save question and escaping.
#include "engine/commandline.h"
#include "engine/runscriptassembler.h"
#include "support/paths.h"
#include "support/scripteduserinterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "qstringprinter.h"

using namespace qv::engine;
using namespace qv::support;

namespace {

const QString CrLf = QStringLiteral("\r\n");

// A small template whose line numbers the tests know: the effects marker stands on line 6.
const QString SmallTemplate = QStringLiteral("Sub Main()\r\n"
                                             "'{MainCode}'\r\n"
                                             "End Sub\r\n"
                                             "Sub ProcessEffects(f)\r\n"
                                             "FX.filename = f\r\n"
                                             "'{EffectsScript}'\r\n"
                                             "End Sub\r\n");

// Every test writes its files below m_dir, builds a command line with sys paths and assembles it.
// Options are read from m_options at each call, so a test may swap the template or add a note sink
// in between.
class AssemblyTest : public ::testing::Test {
protected:
    // SmallTemplate becomes the default, so the line numbers expected by the tests follow from its
    // seven known lines.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        put("template.txt", SmallTemplate.toUtf8());
        m_options.defaultTemplate = sys("template.txt");
    }
    // The content defaults to "x" because for photos only the existence and the name of the file
    // count.
    void put(const char* relative, const QByteArray& data = "x") {
        putNative(m_dir.filePath(QLatin1String(relative)), data);
    }
    // Creates missing folders first, so "f/sub/d.jpg" needs no preparation. It takes a full path,
    // which lets a test use names holding quotes or line breaks.
    static void putNative(const QString& path, const QByteArray& data = "x") {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(data);
    }
    // A path inside the temporary folder in the system's form.
    QString sys(const QString& relative = QString()) const {
        // An empty argument gives the folder itself without a closing "\"; with one, the separator
        // is added here, so callers pass "p\\a.jpg" and not "\\p\\a.jpg".
        return toSystemPath(m_dir.path()) + (relative.isEmpty() ? QString() : QLatin1Char('\\') + relative);
    }
    QString sys(const char* relative) const { return sys(QString::fromUtf8(relative)); }

    AssembledRun assemble(const QString& commandLine) {
        return AssembleRunScript(commandLine, m_ui, m_options);
    }

    // The ProcessEffects lines of a script, in order.
    static QStringList mainLines(const QString& script) {
        // Splitting at CR LF alone keeps a stray line feed inside its line. The template's own
        // "Sub ProcessEffects(f)" is not picked up, since the match is at the start of the line.
        QStringList out;
        for (const QString& line : script.split(CrLf))
            if (line.startsWith(QLatin1String("ProcessEffects "))) out << line;
        return out;
    }
    // Does no escaping, so it fits plain paths only; the test with quotes and line breaks in names
    // writes out its expected lines itself.
    static QString call(const QString& path) {
        return QStringLiteral("ProcessEffects \"") + path + QLatin1Char('"');
    }

    QTemporaryDir m_dir;
    ScriptedUserInterface m_ui;
    AssemblyOptions m_options;
};

TEST_F(AssemblyTest, ExampleCommandLineLooksBareNamesUpInThePreviousFolder) {
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg", "5.jpg", "8.jpg"})
        put(name);
    // Only 1.jpg and 3.jpg carry a folder. The bare names after them are looked up in the folder
    // of the entry before, and 7.jpg, which does not exist, drops out, leaving five photos.
    const QString cmd =
        QStringLiteral("/files:%1;2.jpg;%2;5.jpg;7.jpg;8.jpg /cmd:progress.show /fx.Diffuse "
                       "/fx.resize 30, 30 /fx.savefilename = NoExtension(fx.filename) & \".bmp\" "
                       "/fx.savefile")
            .arg(sys("1.jpg"), sys("3.jpg"));
    const AssembledRun run = assemble(cmd);
    // The last entry keeps the blank before "/cmd:", as the value runs up to the slash; the file
    // is found all the same.
    EXPECT_EQ(mainLines(run.script), (QStringList{call(sys("1.jpg")), call(sys("2.jpg")), call(sys("3.jpg")),
                                                  call(sys("5.jpg")), call(sys("8.jpg "))}));
    EXPECT_EQ(run.photoCount, 5);
    EXPECT_EQ(run.commandLine, cmd); // "/cmd:progress." present: no automatic progress.show
    // The block of calls ends with its own CR LF and the marker's line break follows it, which
    // gives the blank line before "End Sub". The effects block ends the same way.
    EXPECT_EQ(run.script, QStringLiteral("Sub Main()\r\n") + mainLines(run.script).join(CrLf) + CrLf +
                              QStringLiteral("\r\nEnd Sub\r\nSub ProcessEffects(f)\r\nFX.filename = f\r\n"
                                             "progress.show \r\nfx.Diffuse \r\nfx.resize 30, 30 \r\n"
                                             "fx.savefilename = NoExtension(fx.filename) & \".bmp\" \r\n"
                                             "fx.savefile\r\n\r\nEnd Sub\r\n"));
    ASSERT_EQ(run.effects.size(), 5);
    // The marker line of Main turns into five calls and one blank line, six lines for one, so
    // everything below moves down by five: 6 + 5 = 11.
    EXPECT_EQ(run.effectsStartLine, 6 + 5); // five ProcessEffects lines come before the effects
    EXPECT_EQ(run.effects[0].scriptLine, 11);
    EXPECT_EQ(run.effects[0].switchText, QStringLiteral("/cmd:progress.show "));
    EXPECT_EQ(run.effects[4].scriptLine, 15);
    EXPECT_EQ(run.effects[4].statement, QStringLiteral("fx.savefile"));
    EXPECT_FALSE(m_ui.called(QStringLiteral("messageBox")));
}

TEST_F(AssemblyTest, FileListEntries) {
    put("p/a.jpg");
    put("a.jpg");
    // The list keeps its order and its duplicates. Empty and missing entries are skipped without
    // losing the last folder: in the second case the bare a.jpg resolves to p\a.jpg, although a
    // file of that name also lies one level up.
    const struct {
        QString files;
        QStringList expected;
    } cases[] = {
        {sys("p\\a.jpg") + QStringLiteral(";") + sys("p\\a.jpg"),
         {call(sys("p\\a.jpg")), call(sys("p\\a.jpg"))}},
        {sys("p\\a.jpg") + QStringLiteral(";;missing.jpg;a.jpg"),
         {call(sys("p\\a.jpg")), call(sys("p\\a.jpg"))}},
        {QStringLiteral("missing.jpg;") + sys("a.jpg  "), {call(sys("a.jpg  "))}},
        {sys("p"), {}}, // a folder is not a file
        {QString(), {}},
    };
    for (const auto& c : cases) {
        // "/fx.Blur" follows the list directly, so no blank is added to the last entry and the
        // blanks in the third case are exactly its own.
        const AssembledRun run = assemble(QStringLiteral("/files:") + c.files + QStringLiteral("/fx.Blur"));
        EXPECT_EQ(mainLines(run.script), c.expected) << c.files.toStdString();
        EXPECT_EQ(run.photoCount, c.expected.size());
    }
}

TEST_F(AssemblyTest, FoldersExpandInPatternOrder) {
    for (const char* name : {"f/a.png", "f/b.bmp", "f/c.txt", "f/sub/d.jpg", "g/e.gif"})
        put(name);
    // Photos come by file type first, so b.bmp stands before a.png, and c.txt is not taken from a
    // folder. Blanks around folder entries are trimmed and a missing folder is passed over.
    const struct {
        QString cmd;
        QStringList expected;
    } cases[] = {
        {QStringLiteral("/folder:") + sys("f"), {call(sys("f\\b.bmp")), call(sys("f\\a.png"))}},
        {QStringLiteral("/folder: %1 ;%2;%3 /fx.Blur").arg(sys("g"), sys("missing"), sys("f")),
         {call(sys("g\\e.gif")), call(sys("f\\b.bmp")), call(sys("f\\a.png"))}},
        {QStringLiteral("/folderall:") + sys("f"),
         {call(sys("f\\b.bmp")), call(sys("f\\a.png")), call(sys("f\\sub\\d.jpg"))}},
        {QStringLiteral("/folderall:%1 /folder:%2 /files:%3").arg(sys("g"), sys("f"), sys("f\\c.txt")),
         {call(sys("f\\c.txt ")), call(sys("f\\b.bmp")), call(sys("f\\a.png")), call(sys("g\\e.gif"))}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mainLines(assemble(c.cmd).script), c.expected) << c.cmd.toStdString();
}

// The photo list the host may walk itself: each photo with the "/folderall:" folder it lies below, and
// whether the template's Main does nothing but the photo calls.
TEST_F(AssemblyTest, PhotoListAndWhetherMainOnlyProcessesPhotos) {
    for (const char* name : {"f/a.png", "f/sub/d.jpg", "g/e.gif"})
        put(name);
    // The list gives e.gif first, then a.png and d.jpg from the folder, so index 2 is the photo in
    // the subfolder.
    const AssembledRun run =
        assemble(QStringLiteral("/files:%1 /folderall:%2 /fx.Blur").arg(sys("g\\e.gif"), sys("f")));
    ASSERT_EQ(run.photos.size(), 3);
    EXPECT_EQ(run.photos[0].path, sys("g\\e.gif "));
    EXPECT_EQ(run.photos[0].baseFolder, QString());
    EXPECT_EQ(run.photos[2].path, sys("f\\sub\\d.jpg"));
    // The base is the folder named in the switch, not f\sub, where the photo lies; a photo from
    // "/files:" has an empty base.
    EXPECT_EQ(run.photos[2].baseFolder, sys("f"));
    EXPECT_TRUE(run.mainOnlyProcessesPhotos);

    // Case, indentation, missing parentheses and bare line feeds make no difference. A statement
    // before or after the marker, or a loop around it, makes the answer false, because walking the
    // photos without running Main would then skip or repeat something.
    const struct {
        const char* main;
        bool onlyPhotos;
    } cases[] = {
        {"sub main\r\n  '{MainCode}'\r\nend sub\r\n", true},
        {"Sub Main\n'{MainCode}'\nEnd Sub\n", true},
        {"Sub Main()\r\nMsgBox 1\r\n'{MainCode}'\r\nEnd Sub\r\n", false},
        {"Sub Main()\r\n'{MainCode}'\r\nMsgBox 1\r\nEnd Sub\r\n", false},
        {"Sub Main()\r\nFor i = 1 To 2\r\n'{MainCode}'\r\nNext\r\nEnd Sub\r\n", false},
    };
    for (const auto& c : cases) {
        // Opening for writing truncates the file, so each case replaces the previous template
        // completely, and the next assembly reads the new one.
        put("template.txt", QByteArray(c.main) + "Sub ProcessEffects(f)\r\n'{EffectsScript}'\r\nEnd Sub\r\n");
        EXPECT_EQ(assemble(QStringLiteral("/files:") + sys("g\\e.gif")).mainOnlyProcessesPhotos, c.onlyPhotos)
            << c.main;
    }
}

TEST_F(AssemblyTest, FolderExpansionTakesEachFileOnceAndLeavesOutSemicolonNames) {
    for (const char* name : {"f/b.jpg", "f/a;b.jpg", "f/c.webp", "f/d.jxl", "f/e.heic", "f/f.avif"})
        put(name);
    QStringList notes;
    // The sink has to be in place before the assembly, which reports through it while it expands
    // the folders.
    m_options.note = [&notes](const QString& note) { notes << note; };
    // The same folder through two switches, written twice, and a file the list names as well.
    const AssembledRun run = assemble(
        QStringLiteral("/files:%1 /folder:%2;%2\\ /folderall:%2 /fx.Blur").arg(sys("f\\d.jxl"), sys("f")));
    // Three scans of the same folder and one named file still give each photo once, and the named
    // one keeps its place in front. It counts as the same file even though its entry ends with a
    // blank.
    EXPECT_EQ(mainLines(run.script),
              (QStringList{call(sys("f\\d.jxl ")), call(sys("f\\b.jpg")), call(sys("f\\c.webp")),
                           call(sys("f\\e.heic")), call(sys("f\\f.avif"))}));
    // One note only, although the folder is read three times.
    EXPECT_EQ(notes,
              QStringList{QStringLiteral("quorvex: left out %1: a \";\" in a file name cannot stand in the "
                                         "file list")
                              .arg(displayPath(sys("f\\a;b.jpg")))});
}

TEST_F(AssemblyTest, NotesNameWhatMatchedNothing) {
    put("p/a.jpg");
    QStringList notes;
    m_options.note = [&notes](const QString& note) { notes << note; };
    const struct {
        QString cmd;
        QStringList notes;
        // Says that a photo switch is present, not that it found something: "/files:" with an
        // empty value gives true with 0 photos, and a command line without such a switch gives
        // false.
        bool listsPhotos;
        int photos;
    } cases[] = {
        {QStringLiteral("/files:%1;gone.jpg;;%2 /fx.Blur").arg(sys("p\\a.jpg"), sys("none.jpg")),
         {QStringLiteral("quorvex: no photo gone.jpg (nor in %1/)").arg(displayPath(sys("p"))),
          QStringLiteral("quorvex: no photo %1").arg(displayPath(sys("none.jpg")))},
         true,
         1},
        {QStringLiteral("/folder:%1 ; /folderall:%2").arg(sys("nothere"), sys("p")),
         {QStringLiteral("quorvex: no folder %1").arg(displayPath(sys("nothere")))},
         true,
         1},
        {QStringLiteral("/files:/home/me/a.jpg /fx.Blur"),
         {QStringLiteral(
             "quorvex: the value of /files: is empty: paths inside a CommandLine are written with "
             "\"\\\" (/files:\\home\\me\\a.jpg), because \"/\" starts a new switch")},
         true,
         0},
        {QStringLiteral("/files: /fx.Blur"), {}, true, 0},
        {QStringLiteral("/scriptfile:%1 /fx.Blur").arg(sys("t.txt")),
         {QStringLiteral("quorvex: no template file %1: the default template is used")
              .arg(displayPath(sys("t.txt")))},
         false,
         0},
    };
    for (const auto& c : cases) {
        // The sink keeps adding to the same list, so it is emptied for each case. An empty entry
        // such as the one in ";;" must add no note, and for a bare name the note also gives the
        // folder it was tried in.
        notes.clear();
        const AssembledRun run = assemble(c.cmd);
        EXPECT_EQ(notes, c.notes) << c.cmd.toStdString();
        EXPECT_EQ(run.listsPhotos, c.listsPhotos) << c.cmd.toStdString();
        EXPECT_EQ(run.photoCount, c.photos) << c.cmd.toStdString();
    }
}

TEST_F(AssemblyTest, PathsBecomeExactStringLiterals) {
    // Names that would end the string literal early, and one holding a marker's text.
    putNative(m_dir.filePath(QStringLiteral("q/say \"hi\".jpg")));
    putNative(m_dir.filePath(QStringLiteral("q/two\nlines.jpg")));
    putNative(m_dir.filePath(QStringLiteral("q/'{EffectsScript}'.jpg")));
    putNative(m_dir.filePath(QStringLiteral("q/back\\slash.jpg")));
    const AssembledRun run = assemble(QStringLiteral("/folder:") + sys("q") + QStringLiteral(" /fx.Blur"));
    const QString q = sys("q\\");
    // A quote is doubled, and a control character closes the literal, is joined on as Chr(n) and
    // opens a new one, so the line feed in "two\nlines.jpg" does not split the statement.
    EXPECT_EQ(mainLines(run.script),
              (QStringList{QStringLiteral("ProcessEffects \"%1'{EffectsScript}'.jpg\"").arg(q),
                           QStringLiteral("ProcessEffects \"%1say \"\"hi\"\".jpg\"").arg(q),
                           QStringLiteral("ProcessEffects \"%1two\" & Chr(10) & \"lines.jpg\"").arg(q)}));
    // A second hit would mean that the marker text inside the file name had been replaced by the
    // effects as well.
    EXPECT_EQ(run.script.count(QStringLiteral("fx.Blur")), 1);
    EXPECT_EQ(scriptStringLiteral(QStringLiteral("a\tb\"")), QStringLiteral("\"a\" & Chr(9) & \"b\"\"\""));
}

TEST_F(AssemblyTest, SaveQuestion) {
    const QString question = QStringLiteral(
        "Possible Error: fx.savefile is never called.\r\n\r\nAny image conversion settings you process will "
        "not "
        "be saved unless /fx.savefile is added into command line.\r\nWould you like to automatically add "
        "/fx.savefile to the command line now?");
    // The question needs "/exit" without fx.savefile, both matched in any case. Yes turns "/exit"
    // into "/fx.savefile /exit" where it stands; No and Cancel both go on with the text unchanged.
    // In each case " /progress.show" is then added, as no progress statement is given.
    const struct {
        const char* cmd;
        std::optional<Answer> answer; // nullopt: no question expected
        const char* changed;
        QStringList effects;
    } cases[] = {
        {"/fx.Blur /exit",
         Answer::Yes,
         "/fx.Blur /fx.savefile /exit /progress.show",
         {"fx.Blur ", "fx.savefile ", "progress.show"}},
        {"/EXIT /fx.Blur",
         Answer::Yes,
         "/fx.savefile /exit /fx.Blur /progress.show",
         {"fx.savefile ", "fx.Blur ", "progress.show"}},
        {"/fx.Blur /exit", Answer::No, "/fx.Blur /exit /progress.show", {"fx.Blur ", "progress.show"}},
        {"/fx.Blur /exit", Answer::Cancel, "/fx.Blur /exit /progress.show", {"fx.Blur ", "progress.show"}},
        {"/fx.SaveFile /exit",
         std::nullopt,
         "/fx.SaveFile /exit /progress.show",
         {"fx.SaveFile ", "progress.show"}},
        {"/fx.Blur", std::nullopt, "/fx.Blur /progress.show", {"fx.Blur ", "progress.show"}},
    };
    for (const auto& c : cases) {
        // Clears first and queues after, so that the calls of the last case are gone and the
        // answer belongs to this one.
        m_ui.clear();
        if (c.answer) m_ui.queueAnswer(*c.answer);
        const AssembledRun run = assemble(QLatin1String(c.cmd));
        const auto boxes = m_ui.callsOf(QStringLiteral("messageBox"));
        // The number of boxes is asserted before the first one is read; 0 is just as much a result
        // here, as it proves that no question was asked.
        ASSERT_EQ(boxes.size(), c.answer ? 1 : 0) << c.cmd;
        if (c.answer) {
            EXPECT_EQ(boxes[0].args, (QStringList{question, QStringLiteral("Possible Error")}));
            EXPECT_EQ(boxes[0].buttons, Buttons::YesNoCancel);
            EXPECT_EQ(boxes[0].icon, Icon::None);
        }
        EXPECT_EQ(run.commandLine, QLatin1String(c.changed)) << c.cmd;
        QStringList statements;
        for (const EffectLine& e : run.effects)
            statements << e.statement;
        EXPECT_EQ(statements, c.effects) << c.cmd;
    }
}

TEST_F(AssemblyTest, OnlyStatementSwitchesBecomeEffects) {
    // A switch counts only if it begins with "fx.", "progress." or "cmd:", in any case. So
    // "/msghidefx.a", the indented fx line, "/Dim a" and "/func.c" drop out, while "/CMD:dim b"
    // passes any statement through. The progress switches present keep the automatic progress.show
    // away.
    const AssembledRun run =
        assemble(QStringLiteral("/files:x /errpass /errpasssave /msghidefx.a /  fx.Indented /Dim a /FX.Upper "
                                "/Progress.hide /CMD:dim b /func.c /cmd:progress.x"));
    QStringList statements;
    for (const EffectLine& e : run.effects)
        statements << e.statement;
    EXPECT_EQ(statements, (QStringList{QStringLiteral("FX.Upper "), QStringLiteral("Progress.hide "),
                                       QStringLiteral("dim b "), QStringLiteral("progress.x")}));
}

TEST_F(AssemblyTest, TemplateChoice) {
    // Both markers are spelled in another case and stand in reverse order, which shows that
    // neither spelling nor order is fixed.
    put("other.txt", "' other\r\n'{effectsscript}'\r\n'{MAINCODE}'\r\n");
    put("empty.txt", "");
    put("a.jpg");
    const QString files = QStringLiteral("/files:") + sys("a.jpg") + QStringLiteral(" /fx.Blur");
    const struct {
        QString extra;
        QString expected;
    } cases[] = {
        {QStringLiteral(" /scriptfile:") + sys("other.txt"),
         QStringLiteral("' other\r\nfx.Blur \r\nprogress.show\r\n\r\n%1 \"\r\n\r\n")
             .arg(call(sys("a.jpg")).chopped(1))},
        {QStringLiteral(" /scriptfile:") + sys("empty.txt"), QString()},   // empty: the default is used
        {QStringLiteral(" /scriptfile:") + sys("missing.txt"), QString()}, // missing: the default is used
    };
    for (const auto& c : cases) {
        const AssembledRun run = assemble(files + c.extra);
        // An empty expectation stands for the default template, recognised by its first line.
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(run.script.startsWith(QLatin1String("Sub Main()"))) << c.extra.toStdString();
        } else {
            EXPECT_EQ(run.script, c.expected);
        }
    }
    const AssembledRun other = assemble(files + cases[0].extra);
    EXPECT_EQ(other.effectsStartLine, 2);

    // No default template either: an empty script.
    m_options.defaultTemplate = sys("missing.txt");
    const AssembledRun none = assemble(files);
    EXPECT_EQ(none.script, QString());
    EXPECT_EQ(none.effectsStartLine, 0);
}

TEST(ShippedTemplateTest, MeetsTheProgramsRequirements) {
    // The template shipped in data/ and found beside the executable.
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("p.jpg"));
    QFile f(photo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ScriptedUserInterface ui;
    // No options are passed, so the assembler finds the default template by itself. The photo may
    // be an empty file, as only its path enters the script.
    const AssembledRun run =
        AssembleRunScript(QStringLiteral("/files:") + toSystemPath(photo) + QStringLiteral(" /fx.Blur"), ui);
    const QString s = run.script;
    // Stops here if the template is not found, since the checks below would only repeat that one
    // cause.
    ASSERT_FALSE(s.isEmpty()) << "data/template.txt not found beside the test";
    // These names are compared without regard to case, as the script language does not tell cases
    // apart.
    for (const char* needed : {"Sub Main()", "Sub ProcessEffects(", "Function NoExtension(",
                               "Progress.DoXEvents", "Progress.Label1.Caption", "FX.filename"})
        EXPECT_TRUE(s.contains(QLatin1String(needed), Qt::CaseInsensitive)) << needed;
    EXPECT_TRUE(
        s.contains(QStringLiteral("ProcessEffects \"") + toSystemPath(photo) + QStringLiteral(" \"\r\n")));
    EXPECT_FALSE(s.contains(QStringLiteral("'{"))); // both markers replaced
    const QStringList lines = s.split(CrLf);
    // Guards the index below: 0 would mean no effects, and lines[-1] would be out of range.
    ASSERT_GE(run.effectsStartLine, 1);
    // Start lines count from 1 and the list from 0, hence the minus one; the same number without
    // it then points to the second effect.
    EXPECT_EQ(lines[run.effectsStartLine - 1], QStringLiteral("fx.Blur "));
    EXPECT_EQ(lines[run.effectsStartLine], QStringLiteral("progress.show"));
    // The effects code stands after the photo is loaded.
    EXPECT_GT(run.effectsStartLine - 1,
              int(lines.indexOf(QRegularExpression(QStringLiteral("^\\s*FX.filename")))));
}

} // namespace
