// RichTextBox: the rich-text box the editor and the reference pane work on — a QTextDocument with one
// selection, read and written the way the editor's algorithms expect (plain text, selection start and
// length, colour and bold of the selection, a forward case-insensitive Find, loading an RTF document).
// It needs no view; a view attaches by overriding the cursor hooks so that its own caret is the
// selection, and the redraw hook so that a colouring pass shows as one redraw.
#pragma once

#include <QColor>
#include <QString>
#include <QTextCursor>
#include <QVariant>

class QTextDocument;

namespace qv::editor {

class RichTextBox {
public:
    // Works on document, which the caller keeps alive for the box's lifetime.
    explicit RichTextBox(QTextDocument* document);
    virtual ~RichTextBox() = default;
    RichTextBox(const RichTextBox&) = delete;
    RichTextBox& operator=(const RichTextBox&) = delete;

    QTextDocument* document() const { return m_document; }

    // The whole text with CR LF between lines.
    QString Text() const;
    // The whole text with "\n" between lines: the text every position of the box indexes (a line
    // break counts as one character).
    QString plainText() const;
    // Replaces the whole text; lines may end in CR LF, LF or a lone CR. The caret goes to the start.
    void setText(const QString& text);
    int textLength() const;

    int SelStart() const;
    // Moves the caret to start (clamped to the text), with an empty selection.
    void setSelStart(int start);
    int SelLength() const;
    // Selects length characters from the selection start (clamped to the text).
    void setSelLength(int length);
    QString SelText() const;
    // Replaces the selection by text (any line endings) and leaves the caret behind it.
    void setSelText(const QString& text);

    // Colour and bold of the first selected character, or with an empty selection the format at the
    // caret (what is typed next). Writing formats the selection, or with an empty selection what is
    // typed next.
    QColor SelColor() const;
    void setSelColor(const QColor& color);
    bool SelBold() const;
    void setSelBold(bool bold);
    void setSelItalic(bool italic);

    // Searches forward from start (the whole text when start is negative) without regard to case,
    // also inside words; line breaks in text match line breaks. A hit is selected and its position
    // returned; otherwise -1 and the selection stays. An empty text is never found.
    int Find(const QString& text, int start = -1);

    // Replaces the content by the Rich Text Format file at nativePath and shows it from the top. A
    // file that cannot be read or is no RTF leaves one line saying why; returns false then.
    bool LoadFile(const QString& nativePath);

    // The selection as a cursor on the document: the box's own, or a view's when one is attached.
    virtual QTextCursor cursor() const { return m_cursor; }
    virtual void setCursor(const QTextCursor& cursor) { m_cursor = cursor; }
    // Index of the first line a view shows (0 without a view).
    virtual int firstVisibleLine() const { return 0; }
    // Stops (true) or resumes (false) drawing of the attached view; nothing without a view.
    virtual void freezeRedraw(bool frozen) {}

private:
    void mergeSelection(const QTextCharFormat& format);

    QTextDocument* m_document;
    QTextCursor m_cursor;
};

// Caret and line facts of the box, chosen by selector: 1 an empty value, 2 the first visible line,
// 3 the caret's line, 4 the caret position (end of the selection), 5 where the caret's line starts,
// 6 its length, 7 the number of lines, 8 its text; any other selector gives a fixed complaint.
QVariant GetCaretLineInfo(const RichTextBox& editor, int selector);

// Case folding that keeps every position: one UTF-16 unit in, one out. Find compares folded texts.
QString foldCase(QStringView text);

} // namespace qv::editor
