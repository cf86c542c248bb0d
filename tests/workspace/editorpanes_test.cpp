// The editor pane and the reference pane in a window on the offscreen platform: typing a command
// colours it, completion proposes the rest, the reference follows, the script is saved and loaded.
#include "workspace/ureference.h"
#include "workspace/uscriptingwindow.h"

#include "editor/colorizer.h"
#include "fakeclock.h"
#include "support/automationprefs.h"
#include "support/paths.h"
#include "support/scripteduserinterface.h"
#include "support/settingsstore.h"
#include "workspace/ucaptionbar.h"
#include "workspace/workspaceowner.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QUrl>

#include <gtest/gtest.h>

using namespace qv::workspace;

namespace {

class FakeOwner : public WorkspaceOwner {
public:
    QWidget* ownerWindow() override { return nullptr; }
    qv::support::UserInterface& userInterface() override { return ui; }
    QString RunCommandLine(const QString&, bool) override { return {}; }
    void ConvertToScript(const QString&) override {}
    void ConverterToCommandLine(const QString& text) override { handedOver << text; }
    void showStatusMessage(const QString&) override {}
    qv::support::ScriptedUserInterface ui;
    QStringList handedOver;
};

QTextCharFormat formatAt(QTextDocument* doc, int position) {
    QTextCursor c(doc);
    c.setPosition(position + 1);
    return c.charFormat();
}

} // namespace

TEST(EditorPanes, TypeACommandSeeItColouredCompletedLookedUpSavedAndLoaded) {
    QTemporaryDir dir;
    qv::support::useSettingsFolder(dir.filePath(QStringLiteral("settings")));
    qv::support::automationPrefs() = qv::support::AutomationPrefs();
    qv::editor::test::FakeClock clock;
    FakeOwner owner;
    QWidget window;
    auto* editor = new uScriptingWindow(&window, clock.factory());
    auto* reference = new uReference(&window);
    editor->setGeometry(0, 0, 600, 500);
    reference->setGeometry(600, 0, 400, 500);
    editor->SetOwner(&owner);
    editor->ReferencePane = reference;
    editor->LoadInitSettings();
    reference->LoadInitSettings();
    window.resize(1000, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(editor->chkAuto()->text(), QStringLiteral("Enable Auto Complete"));
    EXPECT_TRUE(editor->chkAuto()->isChecked());
    EXPECT_EQ(reference->cmdIndex()->toolTip(), QStringLiteral("Return the the Main Index Page"));

    QTextEdit* rtf = editor->rtfScript();
    rtf->setFocus();
    QTextCursor end = rtf->textCursor();
    end.movePosition(QTextCursor::End);
    rtf->setTextCursor(end);
    const int lineStart = end.position();
    QTest::keyClicks(rtf, QStringLiteral("fx.Re"));
    clock.advance(250);
    ASSERT_TRUE(editor->lstProperties()->isVisible());
    EXPECT_EQ(editor->lstProperties()->item(0)->text(), QStringLiteral("fx.Resize"));
    EXPECT_EQ(rtf->textCursor().selectedText(), QStringLiteral("size "));
    QTest::keyClick(rtf, Qt::Key_Space);
    QTest::keyClicks(rtf, QStringLiteral("640, 480"));
    QTest::keyClick(rtf, Qt::Key_Return);
    EXPECT_EQ(rtf->textCursor().selectedText(), QStringLiteral("fx")); // the proposal on the new line
    clock.advance(250);

    const QString line = rtf->document()->findBlock(lineStart).text();
    EXPECT_EQ(line, QStringLiteral("fx.Resize 640, 480"));
    QTextDocument* doc = rtf->document();
    EXPECT_EQ(formatAt(doc, lineStart).foreground().color(), qv::editor::CommandColor);
    EXPECT_EQ(formatAt(doc, lineStart + 10).foreground().color(), qv::editor::NumberColor);
    EXPECT_EQ(formatAt(doc, lineStart + 13).foreground().color(), QColor(Qt::black));

    // The reference pane followed the caret line to the entry of fx.Resize.
    const QTextCursor entry = reference->rtfReference()->document()->find(QStringLiteral("fx.Resize"));
    ASSERT_FALSE(entry.isNull()) << "the build writes data/index.rtf";
    EXPECT_EQ(reference->box().SelStart(), entry.selectionStart() - 20);

    QTest::keyClick(rtf, Qt::Key_Down); // drops the "fx" proposal
    const QString script = editor->scriptEditor().box().Text();
    owner.ui.queueFiles({dir.filePath(QStringLiteral("resize.qv3"))});
    QTest::mouseClick(editor->cmdSaveScript(), Qt::LeftButton);
    editor->NewScript();
    owner.ui.queueFiles({dir.filePath(QStringLiteral("resize.qv3"))});
    QTest::mouseClick(editor->cmdLoadScript(), Qt::LeftButton);
    EXPECT_EQ(editor->scriptEditor().box().Text(), script + QStringLiteral("\r\n"));
    rtf->setFocus();
    QTest::keyClick(rtf, Qt::Key_Z, Qt::ControlModifier); // Load is undone in one step
    EXPECT_TRUE(editor->scriptEditor().box().Text().startsWith(QStringLiteral("//Quorvex")));
    EXPECT_FALSE(editor->scriptEditor().box().Text().contains(QStringLiteral("fx.Resize")));
}

TEST(EditorPanes, ContextMenuCaptionsAndSeparators) {
    qv::editor::test::FakeClock clock;
    uScriptingWindow editor(nullptr, clock.factory());
    QStringList items;
    for (QAction* action : editor.mnuPopup()->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items,
              (QStringList{"Add New Command", "-", "New Script", "Save Script...", "Load Script...", "-",
                           "&Test Script (Run Preview)", "-", "Converter Script to &Command Line View"}));
    QMenu* add = editor.mnuPopup()->actions().front()->menu();
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->actions().value(0)->text(), QStringLiteral("fx.SaveFile"));
    EXPECT_TRUE(add->actions().value(1)->isSeparator());
    EXPECT_EQ(add->actions().size(), 2 + editor.scriptEditor().CommandList.size());
    EXPECT_EQ(add->actions().value(2)->text(), editor.scriptEditor().CommandList.value(0));
}

TEST(EditorPanes, ReferencePaneHintAndLayout) {
    uReference reference;
    reference.resize(300, reference.uCap()->height() * 2);
    reference.show();
    EXPECT_EQ(reference.lblInfo()->text(),
              QStringLiteral("(Double-Click Caption to Maximize Reference Pane.)"));
    EXPECT_FALSE(reference.chkHelp()->isVisible());
    reference.resize(300, 700);
    EXPECT_TRUE(reference.lblInfo()->text().isEmpty());
    EXPECT_TRUE(reference.chkHelp()->isVisible());
    EXPECT_EQ(reference.chkHelp()->text(), QStringLiteral("Enable Dynamic Help when Available"));
    int raised = 0;
    QObject::connect(&reference, &uReference::CaptionDblClick, [&] { ++raised; });
    QTest::mouseDClick(reference.uCap(), Qt::LeftButton);
    EXPECT_EQ(raised, 1);
}

TEST(EditorPanes, LockWindowRedrawFreezesOneWidgetAtATime) {
    QWidget a, b;
    LockWindowRedraw(&a);
    EXPECT_FALSE(a.updatesEnabled());
    LockWindowRedraw(&b);
    EXPECT_TRUE(a.updatesEnabled());
    EXPECT_FALSE(b.updatesEnabled());
    LockWindowRedraw(nullptr);
    EXPECT_TRUE(b.updatesEnabled());
}

TEST(EditorPanes, ADroppedScriptLoadsAndCtrlFFinds) {
    QTemporaryDir dir;
    qv::support::useSettingsFolder(dir.filePath(QStringLiteral("settings")));
    qv::editor::test::FakeClock clock;
    FakeOwner owner;
    uScriptingWindow editor(nullptr, clock.factory());
    editor.SetOwner(&owner);
    editor.resize(500, 400);
    editor.show();
    QFile file(dir.filePath(QStringLiteral("dropped.qv3")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("fx.Blur\nfx.Rotate 90\n");
    file.close();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file.fileName())});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(editor.rtfScript()->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(editor.rtfScript()->viewport(), &drop);
    EXPECT_EQ(editor.scriptEditor().box().Text(), QStringLiteral("fx.Blur\r\nfx.Rotate 90\r\n"));
    EXPECT_EQ(qv::support::ReadSetting("Settings", "ScriptDirectory").toString(),
              qv::support::toSystemPath(dir.path()) + QLatin1Char('\\'));

    owner.ui.queueInput(QStringLiteral("ROTATE"));
    editor.rtfScript()->setFocus();
    QTest::keyClick(editor.rtfScript(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(editor.rtfScript()->textCursor().selectedText(), QStringLiteral("Rotate"));
}

TEST(EditorPanes, TheSwitchesToggleTheirPreferences) {
    QTemporaryDir dir;
    qv::support::useSettingsFolder(dir.filePath(QStringLiteral("settings")));
    qv::support::automationPrefs() = qv::support::AutomationPrefs();
    qv::editor::test::FakeClock clock;
    uScriptingWindow editor(nullptr, clock.factory());
    uReference reference;
    editor.LoadInitSettings();
    reference.LoadInitSettings();
    editor.resize(400, 300);
    reference.resize(400, 700);
    editor.show();
    reference.show();
    QTest::mouseClick(editor.chkAuto(), Qt::LeftButton);
    EXPECT_FALSE(qv::support::automationPrefs().AutoComplete);
    EXPECT_EQ(qv::support::ReadSetting("Settings", "SetAutoComplete").toInt(), 0);
    QTest::mouseClick(reference.chkHelp(), Qt::LeftButton);
    EXPECT_FALSE(qv::support::automationPrefs().DynamicHelp);
    EXPECT_FALSE(reference.chkHelp()->isChecked());
    qv::support::automationPrefs() = qv::support::AutomationPrefs();
}

TEST(EditorPanes, IndexReloadsTheEditedDocumentAndADamagedOneShowsWhy) {
    QTemporaryDir data;
    qv::support::setDataFolder(data.path());
    const auto write = [&](const QByteArray& bytes) {
        QFile file(data.filePath(QStringLiteral("index.rtf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("{\\rtf1 {\\b fx.Blur}\\par a 3x3 box blur}");
    uReference reference;
    EXPECT_EQ(reference.box().Text(), QStringLiteral("fx.Blur\r\na 3x3 box blur"));
    write("{\\rtf1 edited in a word processor\\par");
    QTest::mouseClick(reference.cmdIndex(), Qt::LeftButton);
    EXPECT_EQ(reference.rtfReference()->document()->blockCount(), 1);
    EXPECT_TRUE(reference.box().Text().endsWith(QStringLiteral("the document is damaged: it ends inside a group.")));
    QFile::remove(data.filePath(QStringLiteral("index.rtf")));
    reference.cmdIndexClick();
    EXPECT_TRUE(reference.box().Text().endsWith(QStringLiteral("the file does not exist.")));
    qv::support::setDataFolder(QString());
}
