// uScriptingWindow: the script editor pane — caption, toolbar (Load, Save, auto-complete switch), the
// script box with its completion list and context menu. The logic is editor::ScriptEditor on the
// box; this widget attaches the view and forwards the box's events to it.
#pragma once

#include "editor/scripteditor.h"
#include "workspace/texteditbox.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QListWidget;
class QMenu;
class QPushButton;
class QTextEdit;

namespace qv::workspace {

class WorkspaceOwner;
class uCaptionBar;
class uReference;

class uScriptingWindow : public QWidget {
    Q_OBJECT
public:
    // timers defaults to Qt's (tests pass their own clock).
    explicit uScriptingWindow(QWidget* parent = nullptr, editor::TimerFactory timers = {});
    ~uScriptingWindow() override;

    void SetOwner(WorkspaceOwner* owner);
    void LoadInitSettings();
    QString GetCommandLine(const QString& scriptPath = QString(), bool flag = false);
    void openScript(const QString& path);
    void AddNewCommand(const QString& commandLine);
    void CreateFromCommandLine(const QString& commandLine);
    void NewScript();
    // Gives the input focus to the script box.
    void SetFocus();

    // The reference pane dynamic help scrolls; set by the scripting screen.
    uReference* ReferencePane = nullptr;

    editor::ScriptEditor& scriptEditor() { return *m_editor; }
    uCaptionBar* uCap() const { return m_uCap; }
    QWidget* pToolbar() const { return m_pToolbar; }
    QTextEdit* rtfScript() const { return m_rtfScript; }
    QListWidget* lstProperties() const { return m_lstProperties; }
    QCheckBox* chkAuto() const { return m_chkAuto; }
    QPushButton* cmdLoadScript() const { return m_cmdLoadScript; }
    QPushButton* cmdSaveScript() const { return m_cmdSaveScript; }
    QMenu* mnuPopup() const { return m_mnuPopup; }

signals:
    void RequestPreview(const QString& commandLine);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void syncCompletionList();
    void findText(bool askForText);
    bool keyEvent(QKeyEvent* event);
    bool viewportEvent(QEvent* event);

    uCaptionBar* m_uCap;
    QWidget* m_pToolbar;
    QPushButton* m_cmdLoadScript;
    QPushButton* m_cmdSaveScript;
    QCheckBox* m_chkAuto;
    QTextEdit* m_rtfScript;
    QListWidget* m_lstProperties;
    QMenu* m_mnuPopup;
    std::unique_ptr<TextEditBox> m_box;
    std::unique_ptr<editor::ScriptEditor> m_editor;
    WorkspaceOwner* m_owner = nullptr;
    QString m_findText;
    bool m_syncing = false;
};

} // namespace qv::workspace
