// srcCommandLine: the command-line screen — a fixed panel, centred in the main window, in which the
// user types a CommandLine to run at once or to turn into a script.
#pragma once

#include "workspace/ucaptionbar.h"
#include "workspace/workspaceowner.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

namespace qv::workspace {

class srcCommandLine : public QWidget {
    Q_OBJECT
public:
    // The panel's fixed size in twips.
    static constexpr int ContentWidth = 11655;
    static constexpr int ContentHeight = 4455;

    explicit srcCommandLine(QWidget* parent = nullptr);

    void SetOwner(WorkspaceOwner* owner) { m_owner = owner; }
    WorkspaceOwner* Owner() const { return m_owner; }
    void LoadInitSettings();
    // Replaces the text of the command box (CR LF line breaks).
    void SetCommandLine(const QString& text);
    // The command box's text with CR LF line breaks.
    QString commandText() const;

    // Run: the box's text with every line break made a blank, through RunCommandLine.
    void cmdCommandLineClick();
    // Convert: after the "Notice" question, the box's text into the editor.
    void cmdConvertQV3FileClick();
    // Double-click on the example: the example becomes the command box's text.
    void text2DblClick();

    // While a run is going, nothing here may start another one.
    void setRunning(bool running);

    QWidget* pContent() const { return m_content; }
    uCaptionBar* uCap() const { return m_cap; }
    QLabel* lbl() const { return m_lbl; }
    QLabel* label1() const { return m_label1; }
    QLabel* label3() const { return m_label3; }
    QPlainTextEdit* txtCmd() const { return m_txtCmd; }
    QLineEdit* text2() const { return m_text2; }
    QPushButton* cmdConvertQV3File() const { return m_convert; }
    QPushButton* cmdCommandLine() const { return m_run; }

    static QString exampleCommandLine();
    static QString welcomeText();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutContent();

    WorkspaceOwner* m_owner = nullptr;
    QWidget* m_content;
    uCaptionBar* m_cap;
    QLabel* m_lbl;
    QLabel* m_label1;
    QPlainTextEdit* m_txtCmd;
    QPushButton* m_convert;
    QPushButton* m_run;
    QLabel* m_label3;
    QLineEdit* m_text2;
};

} // namespace qv::workspace
