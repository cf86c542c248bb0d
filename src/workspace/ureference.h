// uReference: the reference pane — the scripting reference (data\index.rtf) in a read-only rich-text
// box that dynamic help scrolls to the command under the editor's caret, the dynamic-help switch and
// the Index button that reloads the document.
#pragma once

#include "workspace/texteditbox.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QTextEdit;

namespace qv::workspace {

class uCaptionBar;

class uReference : public QWidget {
    Q_OBJECT
public:
    explicit uReference(QWidget* parent = nullptr);
    ~uReference() override;

    void LoadInitSettings();
    // Scrolls the document to word when dynamic help is on.
    void AutoFind(const QString& word);
    // The maximise hint when the pane is collapsed to little more than its caption.
    void SetPaneCaption();
    // Index: reloads the document and shows it from the top.
    void cmdIndexClick();

    uCaptionBar* uCap() const { return m_uCap; }
    QLabel* lblInfo() const { return m_lblInfo; }
    QTextEdit* rtfReference() const { return m_rtfReference; }
    QCheckBox* chkHelp() const { return m_chkHelp; }
    QPushButton* cmdIndex() const { return m_cmdIndex; }
    editor::RichTextBox& box() { return *m_box; }

signals:
    void CaptionDblClick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chkHelpClick();

    uCaptionBar* m_uCap;
    QLabel* m_lblInfo;
    QTextEdit* m_rtfReference;
    QCheckBox* m_chkHelp;
    QPushButton* m_cmdIndex;
    std::unique_ptr<TextEditBox> m_box;
};

} // namespace qv::workspace
