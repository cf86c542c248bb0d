// Plain stand-ins for the script editor, the tools pane (reference and preview) and the photo
// selection pane, offering the operations the scripting screen calls on them by name, so the screen
// and its workflow work before the full panes take their places.
#pragma once

#include "ucaptionbar.h"
#include "workspaceowner.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

namespace qv::workspace {

// The script as plain text; CommandLine conversions through the engine's translations.
class EditorStandIn : public QWidget {
    Q_OBJECT
public:
    explicit EditorStandIn(QWidget* parent = nullptr);

    void SetOwner(WorkspaceOwner* owner) { m_owner = owner; }
    void LoadInitSettings() {}
    QString GetCommandLine() const;
    void AddNewCommand(const QString& text);
    void CreateFromCommandLine(const QString& commandLine);
    void openScript(const QString& path);
    void setScriptText(const QString& text);
    QString scriptText() const;

    // The reference pane the editor drives; set by the scripting screen.
    QWidget* ReferencePane = nullptr;

signals:
    void RequestPreview(const QString& commandLine);

private:
    WorkspaceOwner* m_owner = nullptr;
    QPlainTextEdit* m_text;
};

class PreviewStandIn : public QWidget {
    Q_OBJECT
public:
    explicit PreviewStandIn(QWidget* parent = nullptr);
    void SetOwner(WorkspaceOwner* owner) { m_owner = owner; }
    void LoadInitSettings() {}
    void DoPreview(const QString& commandLine);
    const QString& lastPreview() const { return m_last; }

private:
    WorkspaceOwner* m_owner = nullptr;
    uCaptionBar* m_cap;
    QLabel* m_text;
    QString m_last;
};

class ToolsStandIn : public QWidget {
    Q_OBJECT
public:
    explicit ToolsStandIn(QWidget* parent = nullptr);
    void SetOwner(WorkspaceOwner* owner);
    void LoadInitSettings() {}
    QWidget* uRef() const { return m_ref; }
    PreviewStandIn* uPre() const { return m_pre; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_ref;
    PreviewStandIn* m_pre;
};

// A list of photo paths with an add button (the multi-select open dialog).
class PhotoSelectStandIn : public QWidget {
    Q_OBJECT
public:
    explicit PhotoSelectStandIn(QWidget* parent = nullptr);
    void SetOwner(WorkspaceOwner* owner) { m_owner = owner; }
    void LoadInitSettings() {}
    // Element 0 empty, then the listed paths that still exist.
    QStringList GetAllFilesArray() const;
    void Refresh();
    void ClearAll();
    void addFiles(const QStringList& systemPaths);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void addFilesClicked();

    WorkspaceOwner* m_owner = nullptr;
    uCaptionBar* m_cap;
    QListWidget* m_list;
    QPushButton* m_add;
};

} // namespace qv::workspace
