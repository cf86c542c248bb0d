// TextEditBox: the rich-text box of the editor and the reference pane shown in a QTextEdit — the
// view's caret is the box's selection, and a colouring pass freezes the view's drawing.
#pragma once

#include "editor/richtextbox.h"

class QTextEdit;
class QWidget;

namespace qv::workspace {

class TextEditBox : public editor::RichTextBox {
public:
    explicit TextEditBox(QTextEdit* edit);

    QTextCursor cursor() const override;
    // Moves the view's caret and scrolls it into view.
    void setCursor(const QTextCursor& cursor) override;
    int firstVisibleLine() const override;
    void freezeRedraw(bool frozen) override;

private:
    QTextEdit* m_edit;
};

// Stops all drawing of window until the next call; a call with nullptr redraws the window locked
// before. One window at a time: locking another releases the first.
void LockWindowRedraw(QWidget* window);

} // namespace qv::workspace
