// The rich-text box on a QTextDocument: plain text with CR LF, one selection, formats of the selection,
// Find and RTF loading.
#include "editor/richtextbox.h"

#include "editor/rtfreader.h"
#include "support/filehelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace qv::editor {

namespace {

// Text whose line breaks, whatever their form, are "\n": what positions of the box index.
QString withNewlines(const QString& text) {
    return support::withCrLfLineBreaks(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

QColor colorOf(const QTextCharFormat& format) {
    const QBrush brush = format.foreground();
    return brush.style() == Qt::NoBrush ? QColor(Qt::black) : brush.color();
}

} // namespace

QString foldCase(QStringView text) {
    QString folded(text.size(), Qt::Uninitialized);
    QChar* out = folded.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = text[i].toCaseFolded();
    return folded;
}

RichTextBox::RichTextBox(QTextDocument* document) : m_document(document), m_cursor(document) {}

QString RichTextBox::plainText() const {
    QString text = m_document->toRawText();
    for (QChar& c : text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = QLatin1Char('\n');
    return text;
}

QString RichTextBox::Text() const {
    QString text = plainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

void RichTextBox::setText(const QString& text) {
    m_document->setPlainText(withNewlines(text));
    setCursor(QTextCursor(m_document));
}

int RichTextBox::textLength() const {
    return m_document->characterCount() - 1;
}

int RichTextBox::SelStart() const {
    return cursor().selectionStart();
}

void RichTextBox::setSelStart(int start) {
    QTextCursor c = cursor();
    c.setPosition(std::clamp(start, 0, textLength()));
    setCursor(c);
}

int RichTextBox::SelLength() const {
    const QTextCursor c = cursor();
    return c.selectionEnd() - c.selectionStart();
}

void RichTextBox::setSelLength(int length) {
    QTextCursor c = cursor();
    const int start = c.selectionStart();
    c.setPosition(start);
    c.setPosition(std::clamp(start + std::max(length, 0), 0, textLength()), QTextCursor::KeepAnchor);
    setCursor(c);
}

QString RichTextBox::SelText() const {
    QString text = cursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
    text.replace(QChar::LineSeparator, QLatin1String("\r\n"));
    return text;
}

void RichTextBox::setSelText(const QString& text) {
    QTextCursor c = cursor();
    c.insertText(withNewlines(text));
    setCursor(c);
}

QColor RichTextBox::SelColor() const {
    const QTextCursor c = cursor();
    if (!c.hasSelection()) return colorOf(c.charFormat());
    QTextCursor first(m_document);
    first.setPosition(c.selectionStart() + 1);
    return colorOf(first.charFormat());
}

bool RichTextBox::SelBold() const {
    const QTextCursor c = cursor();
    if (!c.hasSelection()) return c.charFormat().fontWeight() >= QFont::Bold;
    QTextCursor first(m_document);
    first.setPosition(c.selectionStart() + 1);
    return first.charFormat().fontWeight() >= QFont::Bold;
}

void RichTextBox::mergeSelection(const QTextCharFormat& format) {
    QTextCursor c = cursor();
    c.mergeCharFormat(format);
    setCursor(c);
}

void RichTextBox::setSelColor(const QColor& color) {
    QTextCharFormat format;
    format.setForeground(color);
    mergeSelection(format);
}

void RichTextBox::setSelBold(bool bold) {
    QTextCharFormat format;
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    mergeSelection(format);
}

void RichTextBox::setSelItalic(bool italic) {
    QTextCharFormat format;
    format.setFontItalic(italic);
    mergeSelection(format);
}

int RichTextBox::Find(const QString& text, int start) {
    const QString needle = foldCase(withNewlines(text));
    if (needle.isEmpty()) return -1;
    const int from = std::max(start, 0);
    if (from > textLength()) return -1;
    const int found = static_cast<int>(foldCase(plainText()).indexOf(needle, from));
    if (found < 0) return -1;
    QTextCursor c = cursor();
    c.setPosition(found);
    c.setPosition(found + static_cast<int>(needle.size()), QTextCursor::KeepAnchor);
    setCursor(c);
    return found;
}

bool RichTextBox::LoadFile(const QString& nativePath) {
    QFile file(nativePath);
    QString failure;
    if (!QFileInfo(nativePath).isFile()) {
        failure = QStringLiteral("%1: the file does not exist.").arg(nativePath);
    } else if (!file.open(QIODevice::ReadOnly)) {
        failure = QStringLiteral("%1: the file cannot be read (%2).").arg(nativePath, file.errorString());
    } else {
        const RtfResult result = readRtf(file.readAll(), m_document);
        if (!result.ok) failure = QStringLiteral("%1: %2").arg(nativePath, result.error);
    }
    if (!failure.isEmpty()) m_document->setPlainText(failure);
    setCursor(QTextCursor(m_document));
    return failure.isEmpty();
}

QVariant GetCaretLineInfo(const RichTextBox& editor, int selector) {
    const QTextCursor c = editor.cursor();
    const QTextBlock line = editor.document()->findBlock(c.selectionEnd());
    switch (selector) {
    case 1: return QVariant();
    case 2: return editor.firstVisibleLine();
    case 3: return line.blockNumber();
    case 4: return c.selectionEnd();
    case 5: return line.position();
    case 6: return line.length() - 1;
    case 7: return editor.document()->blockCount();
    case 8: return line.text();
    default: return QStringLiteral("This should not happen!! Try Again!!");
    }
}

} // namespace qv::editor
