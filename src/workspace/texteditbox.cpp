// The rich-text box on a QTextEdit, and the one-window redraw lock.
#include "workspace/texteditbox.h"

#include <QPointer>
#include <QTextEdit>

namespace qv::workspace {

TextEditBox::TextEditBox(QTextEdit* edit) : editor::RichTextBox(edit->document()), m_edit(edit) {}

QTextCursor TextEditBox::cursor() const {
    return m_edit->textCursor();
}

void TextEditBox::setCursor(const QTextCursor& cursor) {
    m_edit->setTextCursor(cursor);
    m_edit->ensureCursorVisible();
}

int TextEditBox::firstVisibleLine() const {
    return m_edit->cursorForPosition(QPoint(0, 0)).blockNumber();
}

void TextEditBox::freezeRedraw(bool frozen) {
    LockWindowRedraw(frozen ? m_edit : nullptr);
}

void LockWindowRedraw(QWidget* window) {
    static QPointer<QWidget> locked;
    if (locked) {
        locked->setUpdatesEnabled(true);
        locked->update();
        locked = nullptr;
    }
    if (window) {
        window->setUpdatesEnabled(false);
        locked = window;
    }
}

} // namespace qv::workspace
