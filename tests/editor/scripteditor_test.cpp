// The script editor's logic without a view: the script document and files, conversions, preview
// requests, the command menu, completion keys, the timers on a fake clock, colouring triggers, undo.
#include "editor/scripteditor.h"

#include "editor/colorizer.h"
#include "fakeclock.h"
#include "literalcolorizer.h"
#include "qstringprinter.h"
#include "support/automationprefs.h"
#include "support/paths.h"
#include "support/scripteduserinterface.h"
#include "support/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace qv::editor;
using qv::support::ScriptedUserInterface;

namespace {

QByteArray fileBytes(const QString& nativePath) {
    QFile file(nativePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString& nativePath, const QByteArray& bytes) {
    QFile file(nativePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class ScriptEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        qv::support::automationPrefs() = qv::support::AutomationPrefs();
        qv::support::WriteSetting(QStringLiteral("Settings"), QStringLiteral("ScriptDirectory"),
                                  qv::support::toSystemPath(dir.path()));
        editor.setUserInterface(&ui);
        editor.CommandList = {"fx.Resize", "fx.ResizePercent", "fx.Rotate", ""};
        editor.ErrorPatterns = {};
        connect();
    }
    void connect() {
        QObject::connect(&editor, &ScriptEditor::RequestPreview,
                         [this](const QString& text) { previews << text; });
        QObject::connect(&editor, &ScriptEditor::AutoFindRequested,
                         [this](const QString& word) { helpWords << word; });
    }
    QString systemPath(const QString& name) const { return qv::support::toSystemPath(dir.filePath(name)); }

    // The text with the selection shown in brackets.
    QString shown() {
        QString text = box.Text();
        const int start = box.SelStart(), length = box.SelLength();
        // Positions count a line break once; the shown text has CR LF.
        const QString plain = box.plainText();
        QString marked = plain.left(start) + QLatin1Char('[') + plain.mid(start, length) + QLatin1Char(']') +
                         plain.mid(start + length);
        marked.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        return marked;
    }

    // Types keys the way the view delivers them: key down, the view's own effect unless the key is
    // swallowed, key press for characters, key up. "~" lets 250 ms pass; "{Down}" and the like name keys.
    void type(const QString& keys) {
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (keys[i] == QLatin1Char('~')) {
                fakeClock.advance(250);
                continue;
            }
            int key = 0;
            QString character;
            if (keys[i] == QLatin1Char('{')) {
                const qsizetype end = keys.indexOf(QLatin1Char('}'), i);
                const QString name = keys.mid(i + 1, end - i - 1);
                i = end;
                static const QHash<QString, int> named = {
                    {"Down", Qt::Key_Down},     {"Up", Qt::Key_Up},        {"Left", Qt::Key_Left},
                    {"Right", Qt::Key_Right},   {"Enter", Qt::Key_Return}, {"Tab", Qt::Key_Tab},
                    {"Back", Qt::Key_Backspace}};
                key = named.value(name);
                if (key == Qt::Key_Tab) character = QStringLiteral("\t");
                if (key == Qt::Key_Return) character = QStringLiteral("\r\n");
            } else {
                character = keys[i];
                const QChar c = keys[i].toUpper();
                key = c == QLatin1Char(' ')   ? int(Qt::Key_Space)
                      : c == QLatin1Char('.') ? int(Qt::Key_Period)
                                              : int(c.unicode());
            }
            if (editor.keyDown(key)) viewEffect(key, character);
            if (!character.isEmpty() || key == Qt::Key_Backspace) editor.keyPress();
            editor.keyUp(key);
        }
    }
    void viewEffect(int key, const QString& character) {
        QTextCursor c = box.cursor();
        switch (key) {
        case Qt::Key_Backspace:
            if (!c.hasSelection()) c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
            c.removeSelectedText();
            break;
        case Qt::Key_Down:
            c.clearSelection();
            c.movePosition(QTextCursor::NextBlock);
            break;
        case Qt::Key_Up:
            c.clearSelection();
            c.movePosition(QTextCursor::PreviousBlock);
            break;
        case Qt::Key_Left:
            c.clearSelection();
            c.movePosition(QTextCursor::PreviousCharacter);
            break;
        case Qt::Key_Right:
            c.clearSelection();
            c.movePosition(QTextCursor::NextCharacter);
            break;
        default: box.setSelText(character); return;
        }
        box.setCursor(c);
    }

    QTemporaryDir dir;
    ScriptedUserInterface ui;
    QTextDocument doc;
    RichTextBox box{&doc};
    test::FakeClock fakeClock;
    ScriptEditor editor{box, fakeClock.factory()};
    QStringList previews;
    QStringList helpWords;
};

} // namespace

TEST_F(ScriptEditorTest, ScriptHeaderAndANewScript) {
    const QDateTime when(QDate(2006, 9, 28), QTime(15, 15, 42));
    const QLocale locale = QLocale::system();
    EXPECT_EQ(ScriptHeader(when),
              QStringLiteral("//Quorvex 3 ScriptingEdition 'Script File'\r\n"
                             "//Created With: Quorvex 3 ScriptingEdition v.3.0.0.36 On: ") +
                  locale.toString(QDate(2006, 9, 28), QLocale::ShortFormat) + QStringLiteral(" - ") +
                  locale.toString(QTime(15, 15, 42), QLocale::ShortFormat) +
                  QStringLiteral("\r\n//Script Name: Unknown\r\n"));
    box.setText(QStringLiteral("old text"));
    editor.NewScript();
    const QStringList lines = box.Text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("//Quorvex 3 ScriptingEdition 'Script File'"));
    EXPECT_EQ(lines[2], QStringLiteral("//Script Name: Unknown"));
    EXPECT_EQ(lines[3], QString());
    EXPECT_EQ(box.SelStart(), box.textLength());
    EXPECT_EQ(test::styleLetters(box, editor.CommentColor).left(3), QStringLiteral("ggg"));
}

TEST_F(ScriptEditorTest, LoadAndSaveRoundTripAddsOneCrLfAndRemembersTheFolder) {
    const struct {
        QByteArray onDisk;
        QByteArray saved;
    } cases[] = {
        {"fx.Blur\r\n\r\n", "fx.Blur\r\n\r\n\r\n"}, // no header, blank lines kept, one CR LF added
        {"a\nb\n", "a\r\nb\r\n\r\n"},               // Linux line ends load as the same lines
        {"a\rb", "a\r\nb\r\n"},
        {"caf\xe9", "caf\xc3\xa9\r\n"}, // a Windows-1252 file comes back in UTF-8
    };
    for (const auto& c : cases) {
        writeBytes(dir.filePath("in.qv3"), c.onDisk);
        ui.queueFiles({dir.filePath("in.qv3")});
        editor.LoadScript();
        ui.queueFiles({dir.filePath("out.qv3")});
        editor.SaveScript();
        EXPECT_EQ(fileBytes(dir.filePath("out.qv3")), c.saved);
    }
    const auto boxes = ui.callsOf(QStringLiteral("messageBox"));
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_EQ(boxes.back().args.value(0), QStringLiteral("Script: out.qv3 has been saved."));
    EXPECT_EQ(boxes.back().args.value(1), QStringLiteral("Save Complete"));
    const auto opens = ui.callsOf(QStringLiteral("openFileDialog"));
    EXPECT_EQ(opens.front().args,
              (QStringList{"Quorvex 3 Script Files|*.qv3|All Files|*.*", "qv3", dir.path(), "255"}));
    EXPECT_EQ(ui.callsOf(QStringLiteral("saveFileDialog")).front().args.value(0),
              QStringLiteral("*.qv3|*.qv3"));
    EXPECT_EQ(qv::support::ReadSetting("Settings", "ScriptDirectory").toString(),
              qv::support::toSystemPath(dir.path()) + QLatin1Char('\\'));
}

TEST_F(ScriptEditorTest, CancelledOrFailedDialogsChangeNothing) {
    box.setText(QStringLiteral("kept"));
    editor.LoadScript(); // cancelled
    ui.queueFiles({dir.filePath("missing.qv3")});
    editor.LoadScript();
    EXPECT_EQ(box.Text(), QStringLiteral("kept"));
    const QString before = qv::support::ReadSetting("Settings", "ScriptDirectory").toString();
    ui.queueFiles({dir.filePath("no-such-folder/x.qv3")});
    editor.SaveScript();
    EXPECT_EQ(qv::support::ReadSetting("Settings", "ScriptDirectory").toString(), before);
    EXPECT_EQ(ui.callsOf(QStringLiteral("messageBox")).back().args.value(1), QStringLiteral("Save Failed"));
    EXPECT_EQ(box.Text(), QStringLiteral("kept"));
}

TEST_F(ScriptEditorTest, NewAndLoadAreUndoneInOneStep) {
    box.setText(QStringLiteral("my script"));
    box.setSelStart(box.textLength());
    box.setSelText(QStringLiteral("!"));
    editor.NewScript();
    ASSERT_TRUE(editor.Undo());
    EXPECT_EQ(box.Text(), QStringLiteral("my script!"));
    writeBytes(dir.filePath("s.qv3"), "loaded");
    editor.openScript(systemPath("s.qv3"));
    EXPECT_EQ(box.Text(), QStringLiteral("loaded"));
    ASSERT_TRUE(editor.Undo());
    EXPECT_EQ(box.Text(), QStringLiteral("my script!"));
    ASSERT_TRUE(editor.Redo());
    EXPECT_EQ(box.Text(), QStringLiteral("loaded"));
    // A run of typed characters undoes as one step; colouring passes are no steps at all.
    box.setSelStart(box.textLength());
    type(QStringLiteral(" abc{Enter}"));
    editor.ColorizeScript(false);
    ASSERT_TRUE(editor.Undo()); // the "fx" proposed after Enter
    ASSERT_TRUE(editor.Undo()); // Enter
    ASSERT_TRUE(editor.Undo()); // " abc"
    EXPECT_EQ(box.Text(), QStringLiteral("loaded"));
}

TEST_F(ScriptEditorTest, CommandLineConversions) {
    writeBytes(dir.filePath("c.qv3"), "fx.Blur\r\n//note\r\nfx.Resize 10, 20\r\n");
    EXPECT_EQ(editor.GetCommandLine(systemPath("c.qv3"), true),
              QStringLiteral(" /fx.Blur /fx.Resize 10, 20"));
    EXPECT_EQ(box.Text(), QStringLiteral("fx.Blur\r\n//note\r\nfx.Resize 10, 20\r\n"));
    editor.CreateFromCommandLine(QStringLiteral("/files:a.jpg /fx.Blur /fx.SaveFile"));
    const QString text = box.Text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("//Quorvex 3 ScriptingEdition 'Script File'\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("//Script Name: Unknown\r\n\r\nfx.Blur \r\nfx.SaveFile")))
        << text.toStdString();
    ASSERT_TRUE(editor.Undo());
    EXPECT_EQ(box.Text(), QStringLiteral("fx.Blur\r\n//note\r\nfx.Resize 10, 20\r\n"));
    editor.AddNewCommand(QStringLiteral("fx.SaveFile"));
    EXPECT_TRUE(box.Text().endsWith(QStringLiteral("fx.Resize 10, 20\r\n\r\nfx.SaveFile")));
    QStringList handed;
    QObject::connect(&editor, &ScriptEditor::ConverterToCommandLine, [&](const QString& t) { handed << t; });
    editor.ConvertToCommandLineView();
    EXPECT_EQ(handed, QStringList{"/files:nofiles  /fx.Blur /fx.Resize 10, 20 /fx.SaveFile"});
}

TEST_F(ScriptEditorTest, PreviewRequestRules) {
    box.setText(QStringLiteral("fx.msgdisplay \"hi\"\r\nfx.Blur"));
    previews.clear();
    editor.RequestPreviewUpdate(false);
    editor.RequestPreviewUpdate(false); // unchanged: nothing
    ASSERT_EQ(previews.size(), 1);
    EXPECT_EQ(previews[0], QStringLiteral(" /msghide...\"hi\" /fx.Blur"));
    EXPECT_EQ(editor.LastPreviewCommandLine, QStringLiteral(" /fx.msgdisplay \"hi\" /fx.Blur"));
    editor.RequestPreviewUpdate(true); // forced: always, with the message box left in
    EXPECT_EQ(previews.back(), QStringLiteral(" /fx.msgdisplay \"hi\" /fx.Blur"));
    qv::support::automationPrefs().DynamicPreview = false;
    editor.RequestPreviewUpdate(false);
    EXPECT_EQ(previews.back(), QStringLiteral("none"));
    editor.RequestPreviewUpdate(true);
    EXPECT_EQ(previews.back(), QStringLiteral(" /fx.msgdisplay \"hi\" /fx.Blur"));
}

TEST_F(ScriptEditorTest, CommandMenuInsertsOnABlankLineOrStartsANewOne) {
    box.setText(QStringLiteral("  \r\nfx.Blur"));
    editor.commandMenuClick(QStringLiteral("fx.Rotate"));
    EXPECT_EQ(shown(), QStringLiteral("fx.Rotate []  \r\nfx.Blur"));
    box.setSelStart(box.textLength() - 3);
    editor.commandMenuClick(QString());
    EXPECT_EQ(shown(), QStringLiteral("fx.Rotate   \r\nfx.B\r\n []lur"));
}

TEST_F(ScriptEditorTest, CompletionKeys) {
    const struct {
        const char* keys;
        const char* shown;
    } cases[] = {
        {"fx.re", "fx.re[]"},       // nothing before the timer
        {"fx.re~", "fx.re[size ]"}, // the first of two entries, inline
        {"fx.re~{Down}", "fx.re[sizePercent ]"},
        {"fx.re~{Down}{Down}", "fx.re[size ]"}, // wraps to the first
        {"fx.re~{Up}", "fx.re[sizePercent ]"},
        {"fx.re~ ", "fx.resize []"}, // Space accepts, its own blank swallowed
        {"fx.re~{Tab}", "fx.resize []"},
        {"fx.re~{Enter}", "fx.resize \r\n[fx]"}, // Enter accepts and proposes "fx" on the new line
        {"fx.re~{Back}", "fx.r[]"},              // the completion goes, then the "e"
        {"fx.re~{Back}~", "fx.r[esize ]"},
        {"FX.RE~", "FX.RE[size ]"}, // the prefix test ignores case
        {" fx.re~", " fx.re[]"},    // indented: never
        {"fx.ro~6", "fx.ro6[]"},    // a typed character replaces the completion
        {"{Enter}", "\r\n[fx]"},
        {"{Enter}.~", "\r\nfx.[Resize ]"}, // "fx." and the timer: the first of three
        {"{Enter}{Down}", "\r\n[]"},       // the proposal is dropped
        {"{Enter}x", "\r\nx[]"},
    };
    for (const auto& c : cases) {
        box.setText(QString());
        editor.CompletionPending = false;
        editor.SuppressCompletion = false;
        editor.hideCompletionList();
        type(QString::fromUtf8(c.keys));
        EXPECT_EQ(shown(), QString::fromUtf8(c.shown)) << c.keys;
    }
    box.setText(QString());
    type(QStringLiteral("fx.re~"));
    EXPECT_TRUE(editor.completionVisible());
    EXPECT_EQ(editor.completionItems(), (QStringList{"fx.Resize", "fx.ResizePercent"}));
    type(QStringLiteral(" 640~"));
    EXPECT_FALSE(editor.completionVisible()); // a blank on the line closes the list
}

TEST_F(ScriptEditorTest, TwentySixOrMoreMatchesAreListedButNotInserted) {
    editor.CommandList.clear();
    for (int i = 0; i < 30; ++i)
        editor.CommandList << QStringLiteral("fx.Item%1").arg(i);
    box.setText(QString());
    type(QStringLiteral("fx.i~"));
    EXPECT_EQ(shown(), QStringLiteral("fx.i[]"));
    EXPECT_TRUE(editor.completionVisible());
    EXPECT_EQ(editor.completionItems().size(), 30);
    EXPECT_FALSE(editor.CompletionPending);
    qv::support::automationPrefs().AutoComplete = false;
    box.setText(QString());
    type(QStringLiteral("fx.i~{Enter}"));
    EXPECT_EQ(shown(), QStringLiteral("fx.i\r\n[]"));
}

TEST_F(ScriptEditorTest, DynamicHelpHandsEachNewWordOnce) {
    box.setText(QString());
    type(QStringLiteral("fx.Resize 640, 480"));
    fakeClock.advance(300);
    type(QStringLiteral("0"));
    fakeClock.advance(300);
    box.setText(QStringLiteral("fx."));
    fakeClock.advance(300);
    box.setText(QStringLiteral("fx.a"));
    fakeClock.advance(300);
    EXPECT_EQ(helpWords, QStringList{"fx.Resize"});
    box.setText(QStringLiteral("x fx.Blur"));
    fakeClock.advance(300);
    box.setText(QStringLiteral("fx.Blur"));
    fakeClock.advance(300);
    EXPECT_EQ(helpWords, (QStringList{"fx.Resize", "fx.Blur"}));
}

TEST_F(ScriptEditorTest, TimerRestartRules) {
    // tHelp and tFind are not delayed by a second start; tDoPreview counts from the last keystroke.
    editor.ScheduleCompletion();
    fakeClock.advance(150);
    editor.ScheduleCompletion();
    fakeClock.advance(60);
    EXPECT_FALSE(editor.tHelp().isActive());

    box.setText(QStringLiteral("fx.Blur"));
    previews.clear();
    for (int i = 0; i < 5; ++i) {
        editor.keyPress();
        fakeClock.advance(400);
    }
    EXPECT_TRUE(previews.isEmpty());
    fakeClock.advance(100);
    EXPECT_EQ(previews, QStringList{" /fx.Blur"});
    editor.keyPress();
    fakeClock.advance(600);
    EXPECT_EQ(previews.size(), 1); // the same CommandLine is not sent again
}

TEST_F(ScriptEditorTest, ColouringTriggersAndPreferences) {
    box.setText(QStringLiteral("fx.Resize 640, 480"));
    previews.clear();
    type(QStringLiteral("{Right}")); // not a key that colours
    EXPECT_EQ(test::styleLetters(box, editor.CommentColor), QString(18, QLatin1Char('p')));
    editor.mouseUp(Qt::RightButton); // the context menu, no pass
    EXPECT_TRUE(previews.isEmpty());
    editor.mouseUp(Qt::LeftButton);
    EXPECT_EQ(test::styleLetters(box, editor.CommentColor), QStringLiteral("cccccccccpnnnppnnn"));
    EXPECT_EQ(previews.size(), 1);
    editor.mouseUp(Qt::LeftButton); // nothing changed since: no pass
    EXPECT_EQ(previews.size(), 1);

    qv::support::automationPrefs().Colorize = false;
    editor.LoadInitSettings();
    EXPECT_EQ(test::styleLetters(box, editor.CommentColor), QString(18, QLatin1Char('p')));
    EXPECT_EQ(previews.size(), 1);
}

TEST_F(ScriptEditorTest, TypingBehindACommentStaysGreenElsewhereStartsBlack) {
    box.setText(QStringLiteral("// note\r\nfx.Rotate"));
    editor.ColorizeScript(false);
    box.setSelStart(7);
    type(QStringLiteral("s"));
    box.setSelStart(box.textLength());
    type(QStringLiteral("x"));
    EXPECT_EQ(test::styleLetters(box, editor.CommentColor), QStringLiteral("gggggggg\ncccccccccp"));
}

TEST_F(ScriptEditorTest, TheDefaultScriptFolderExistsBesideTheProgramOrIsTheInstalledOne) {
    const QString folder = defaultScriptDirectory();
    EXPECT_TRUE(folder.endsWith(QLatin1String("scripts")));
    const QString installed =
        qv::support::toSystemPath(QDir::cleanPath(qv::support::dataFolder() + "/../scripts"));
    if (!QDir(qv::support::toNativePath(qv::support::programFolder() + "scripts")).exists()) {
        EXPECT_EQ(folder, QDir(qv::support::toNativePath(installed)).exists()
                              ? installed
                              : qv::support::programFolder() + "scripts");
    }
}

TEST_F(ScriptEditorTest, ListDoubleClickAcceptsTheChosenEntryAndFindWrapsAround) {
    box.setText(QString());
    type(QStringLiteral("fx.re~"));
    editor.setCompletionIndex(1);
    editor.listDoubleClick();
    EXPECT_EQ(shown(), QStringLiteral("fx.resizePercent []"));
    EXPECT_FALSE(editor.completionVisible());
    box.setText(QStringLiteral("abc abc"));
    box.setSelStart(2);
    EXPECT_TRUE(editor.findNext(QStringLiteral("ABC")));
    EXPECT_EQ(box.SelStart(), 4);
    EXPECT_TRUE(editor.findNext(QStringLiteral("abc")));
    EXPECT_EQ(box.SelStart(), 0);
    EXPECT_FALSE(editor.findNext(QStringLiteral("zzz")));
}
