// The script editor pane: its controls, layout in twips, context menu and the forwarding of the script
// box's events to the editor logic.
#include "workspace/uscriptingwindow.h"

#include "support/automationprefs.h"
#include "support/paths.h"
#include "workspace/twips.h"
#include "workspace/ucaptionbar.h"
#include "workspace/ureference.h"
#include "workspace/workspaceowner.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

namespace qv::workspace {

namespace {

// "MS Sans Serif" is the system's sans-serif user-interface font.
QFont sansSerif(double points, bool bold) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// The script file a drag carries: one local file whose name ends in ".qv3".
QString droppedScript(const QMimeData* mime) {
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1) return {};
    const QString path = mime->urls().front().toLocalFile();
    return path.endsWith(QLatin1String(".qv3"), Qt::CaseInsensitive) ? path : QString();
}

QPushButton* toolbarButton(const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setAccessibleName(caption);
    return button;
}

} // namespace

uScriptingWindow::uScriptingWindow(QWidget* parent, editor::TimerFactory timers)
    : QWidget(parent), m_uCap(new uCaptionBar(this)), m_pToolbar(new QWidget(this)),
      m_cmdLoadScript(toolbarButton(QStringLiteral("Load Script..."), m_pToolbar)),
      m_cmdSaveScript(toolbarButton(QStringLiteral("Save Script..."), m_pToolbar)),
      m_chkAuto(new QCheckBox(QStringLiteral("Enable Auto Complete"), m_pToolbar)),
      m_rtfScript(new QTextEdit(this)), m_lstProperties(new QListWidget(this)), m_mnuPopup(new QMenu(this)) {
    setAccessibleName(QStringLiteral("Effects Script"));
    m_uCap->setCaption(QStringLiteral("Effects Script"));
    m_pToolbar->setAccessibleName(QStringLiteral("Script toolbar"));
    m_chkAuto->setAccessibleName(m_chkAuto->text());

    m_rtfScript->setAccessibleName(QStringLiteral("Script"));
    m_rtfScript->setFont(sansSerif(9.75, false));
    m_rtfScript->setAcceptRichText(false);
    m_rtfScript->setLineWrapMode(QTextEdit::NoWrap);
    m_rtfScript->installEventFilter(this);
    m_rtfScript->viewport()->installEventFilter(this);
    m_rtfScript->viewport()->setAcceptDrops(true);

    m_lstProperties->setAccessibleName(QStringLiteral("Completion list"));
    m_lstProperties->setFont(sansSerif(8.25, true));
    m_lstProperties->setFocusPolicy(Qt::NoFocus);
    m_lstProperties->hide();

    m_box = std::make_unique<TextEditBox>(m_rtfScript);
    m_editor = std::make_unique<editor::ScriptEditor>(*m_box, std::move(timers));
    m_mnuPopup->setAccessibleName(QStringLiteral("Script menu"));
    buildMenu();

    connect(m_cmdLoadScript, &QPushButton::clicked, m_editor.get(), &editor::ScriptEditor::LoadScript);
    connect(m_cmdSaveScript, &QPushButton::clicked, m_editor.get(), &editor::ScriptEditor::SaveScript);
    connect(m_chkAuto, &QCheckBox::clicked, m_editor.get(), &editor::ScriptEditor::toggleAutoComplete);
    connect(m_editor.get(), &editor::ScriptEditor::RequestPreview, this, &uScriptingWindow::RequestPreview);
    connect(m_editor.get(), &editor::ScriptEditor::AutoFindRequested, this, [this](const QString& word) {
        if (ReferencePane) ReferencePane->AutoFind(word);
    });
    connect(m_editor.get(), &editor::ScriptEditor::ConverterToCommandLine, this, [this](const QString& text) {
        if (m_owner) m_owner->ConverterToCommandLine(text);
    });
    connect(m_editor.get(), &editor::ScriptEditor::completionListChanged, this,
            &uScriptingWindow::syncCompletionList);
    connect(m_editor.get(), &editor::ScriptEditor::contextMenuRequested, this,
            [this] { m_mnuPopup->popup(QCursor::pos()); });
    connect(m_editor.get(), &editor::ScriptEditor::focusRequested, this, [this] { m_rtfScript->setFocus(); });
    connect(m_lstProperties, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_syncing) m_editor->setCompletionIndex(row);
    });
    connect(m_lstProperties, &QListWidget::itemDoubleClicked, m_editor.get(),
            &editor::ScriptEditor::listDoubleClick);
    m_chkAuto->setChecked(support::automationPrefs().AutoComplete);
}

uScriptingWindow::~uScriptingWindow() {
    // The editor watches the document the text box owns: it goes first.
    m_editor.reset();
}

void uScriptingWindow::buildMenu() {
    const auto add = [this](QMenu* menu, const QString& caption, auto slot) {
        QAction* action = menu->addAction(caption);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    QMenu* mnuAdd = m_mnuPopup->addMenu(QStringLiteral("Add New Command"));
    add(mnuAdd, QStringLiteral("fx.SaveFile"), [this] { AddNewCommand(QStringLiteral("fx.SaveFile")); });
    mnuAdd->addSeparator();
    // mnuCmds: one item per catalogue entry, empty ones included; item 0 exists also without a catalogue.
    QStringList tags = m_editor->CommandList;
    QStringList captions = tags;
    if (tags.isEmpty()) {
        tags << QString();
        captions << QStringLiteral("cmd");
    }
    for (int i = 0; i < tags.size(); ++i) {
        const QString tag = tags[i];
        add(mnuAdd, captions[i], [this, tag] { m_editor->commandMenuClick(tag); });
    }
    m_mnuPopup->addSeparator();
    add(m_mnuPopup, QStringLiteral("New Script"), [this] { NewScript(); });
    add(m_mnuPopup, QStringLiteral("Save Script..."), [this] { m_editor->SaveScript(); });
    add(m_mnuPopup, QStringLiteral("Load Script..."), [this] { m_editor->LoadScript(); });
    m_mnuPopup->addSeparator();
    add(m_mnuPopup, QStringLiteral("&Test Script (Run Preview)"),
        [this] { m_editor->RequestPreviewUpdate(true); });
    m_mnuPopup->addSeparator();
    add(m_mnuPopup, QStringLiteral("Converter Script to &Command Line View"),
        [this] { m_editor->ConvertToCommandLineView(); });
}

void uScriptingWindow::SetOwner(WorkspaceOwner* owner) {
    m_owner = owner;
    m_editor->setUserInterface(owner ? &owner->userInterface() : nullptr);
}

void uScriptingWindow::LoadInitSettings() {
    m_chkAuto->setChecked(support::automationPrefs().AutoComplete);
    m_editor->LoadInitSettings();
    m_uCap->LoadInitSettings();
}

QString uScriptingWindow::GetCommandLine(const QString& scriptPath, bool flag) {
    return m_editor->GetCommandLine(scriptPath, flag);
}

void uScriptingWindow::openScript(const QString& path) {
    m_editor->openScript(path);
}

void uScriptingWindow::AddNewCommand(const QString& commandLine) {
    m_editor->AddNewCommand(commandLine);
}

void uScriptingWindow::CreateFromCommandLine(const QString& commandLine) {
    m_editor->CreateFromCommandLine(commandLine);
}

void uScriptingWindow::NewScript() {
    m_editor->NewScript();
}

void uScriptingWindow::SetFocus() {
    m_rtfScript->setFocus();
}

void uScriptingWindow::syncCompletionList() {
    m_syncing = true;
    const QStringList& items = m_editor->completionItems();
    QStringList shown;
    for (int i = 0; i < m_lstProperties->count(); ++i)
        shown << m_lstProperties->item(i)->text();
    if (shown != items) {
        m_lstProperties->clear();
        m_lstProperties->addItems(items);
    }
    m_lstProperties->setCurrentRow(m_editor->completionIndex());
    m_lstProperties->setVisible(m_editor->completionVisible());
    if (m_lstProperties->isVisible()) m_lstProperties->raise();
    m_syncing = false;
}

void uScriptingWindow::findText(bool askForText) {
    if (askForText || m_findText.isEmpty()) {
        support::UserInterface& ui = m_owner ? m_owner->userInterface() : support::userInterface();
        const std::optional<QString> text =
            ui.inputBox(QStringLiteral("Find what:"), QStringLiteral("Find"), m_findText);
        if (!text || text->isEmpty()) return;
        m_findText = *text;
    }
    if (!m_editor->findNext(m_findText) && m_owner)
        m_owner->showStatusMessage(QStringLiteral("\"%1\" was not found.").arg(m_findText));
}

void uScriptingWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int width = pixelsToTwips(this, this->width());
    const int height = pixelsToTwips(this, this->height());
    const int captionHeight = pixelsToTwips(this, m_uCap->height());
    placeTwips(m_uCap, 0, 0, width, captionHeight);
    const int buttonHeight = pixelsToTwips(this, m_cmdLoadScript->sizeHint().height());
    const int toolbarHeight = buttonHeight + 60;
    placeTwips(m_pToolbar, 0, captionHeight, width, toolbarHeight);
    int left = 60;
    for (QWidget* control : {static_cast<QWidget*>(m_cmdLoadScript), static_cast<QWidget*>(m_cmdSaveScript),
                             static_cast<QWidget*>(m_chkAuto)}) {
        const int controlWidth = pixelsToTwips(this, control->sizeHint().width());
        const int controlHeight = pixelsToTwips(this, control->sizeHint().height());
        placeTwips(control, left, (toolbarHeight - controlHeight) / 2, controlWidth, controlHeight);
        left += controlWidth + 90;
    }
    const int editorTop = captionHeight + toolbarHeight;
    placeTwips(m_rtfScript, 0, editorTop, width, height - editorTop);
    // The completion list floats over the editor's lower right area.
    const int listWidth = std::min(3600, width / 2);
    const int listHeight = std::min(2400, (height - editorTop) / 2);
    placeTwips(m_lstProperties, width - listWidth - 400, height - listHeight - 400, listWidth, listHeight);
}

bool uScriptingWindow::keyEvent(QKeyEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        if (!event->isAutoRepeat()) m_editor->keyUp(event->key());
        return false;
    }
    if (event->matches(QKeySequence::Undo)) return m_editor->Undo(), true;
    if (event->matches(QKeySequence::Redo)) return m_editor->Redo(), true;
    if (event->matches(QKeySequence::Find)) return findText(true), true;
    if (event->matches(QKeySequence::FindNext)) return findText(false), true;
    if (!m_editor->keyDown(event->key())) return true;
    // Every key that produces a character (Enter, Tab and Backspace too) restarts the preview count.
    if (!event->text().isEmpty()) m_editor->keyPress();
    return false;
}

bool uScriptingWindow::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: m_editor->mouseDown(); return false;
    case QEvent::MouseButtonRelease: {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        // The view moves the caret first; the editor then sees where it went.
        QTimer::singleShot(0, this, [this, button] {
            if (button != Qt::RightButton) m_editor->click();
            m_editor->mouseUp(button);
        });
        return false;
    }
    case QEvent::ContextMenu: return true; // the editor's own menu opens on the button's release
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (droppedScript(drag->mimeData()).isEmpty()) return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = droppedScript(drop->mimeData());
        if (path.isEmpty()) return false;
        drop->acceptProposedAction();
        m_editor->LoadScriptFile(support::toSystemPath(path));
        return true;
    }
    default: return false;
    }
}

bool uScriptingWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_rtfScript) {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            return keyEvent(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::ShortcutOverride) {
            // Undo, Redo and Find belong to the editor even where the window defines shortcuts.
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
                key->matches(QKeySequence::Find) || key->matches(QKeySequence::FindNext))
                event->accept();
            return false;
        }
        if (event->type() == QEvent::FocusOut) m_editor->focusOut();
        return false;
    }
    if (watched == m_rtfScript->viewport()) return viewportEvent(event);
    return QWidget::eventFilter(watched, event);
}

} // namespace qv::workspace
