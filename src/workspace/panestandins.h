// A plain stand-in for the script editor, offering the operations the scripting screen calls on it by
// name, so the screen and its workflow work before the full editor takes its place.
#pragma once

#include "workspaceowner.h"

#include <QPlainTextEdit>
#include <QTimer>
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
    QTimer m_previewTimer; // a preview 500 ms after the last change, with DynamicPreview on
};

} // namespace qv::workspace
