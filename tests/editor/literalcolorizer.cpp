// The literal colouring: one Find per number, a Find loop per catalogue entry and error pattern, one
// Find per line, each formatting the selection it leaves.
#include "literalcolorizer.h"

#include "editor/colorizer.h"

#include <QTextBlock>
#include <QTextDocument>

namespace qv::editor::test {

namespace {

void applyErrorStyle(RichTextBox& box) {
    box.setSelBold(true);
    box.setSelColor(ErrorColor);
}

void colorAll(RichTextBox& box, const QStringList& entries, bool errorStyle) {
    for (const QString& entry : entries) {
        box.setSelStart(0);
        for (;;) {
            box.Find(entry, box.SelStart());
            if (box.SelLength() == 0) break;
            if (errorStyle) {
                applyErrorStyle(box);
            } else {
                box.setSelBold(false);
                box.setSelColor(CommandColor);
            }
            box.setSelStart(box.SelStart() + box.SelLength());
            box.setSelLength(0);
        }
    }
}

} // namespace

void literalColorize(RichTextBox& box, const QStringList& commandList, const QStringList& errorPatterns,
                     const QColor& commentColor) {
    const int selStart = box.SelStart();
    const int selLength = box.SelLength();

    box.setSelStart(0);
    box.setSelLength(box.textLength());
    box.setSelColor(QColor(Qt::black));
    box.setSelBold(false);
    box.setSelItalic(false);

    QString words = box.Text();
    words.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char(','), QLatin1Char(' '));
    box.setSelStart(0);
    for (const QString& word : words.split(QLatin1Char(' '))) {
        if (isNumericWord(word)) {
            box.Find(word, box.SelStart());
            if (box.SelLength() >= 1) {
                box.setSelBold(false);
                box.setSelColor(NumberColor);
            }
        }
        box.setSelStart(box.SelStart() + static_cast<int>(word.size()));
    }

    colorAll(box, commandList, false);

    box.setSelStart(0);
    for (const QString& line : box.Text().split(QLatin1String("\r\n"))) {
        if (line.startsWith(QLatin1String("//")) || line.startsWith(QLatin1String("\\\\"))) {
            box.Find(line, box.SelStart());
            if (box.SelLength() == 0) continue;
            box.setSelBold(false);
            box.setSelColor(commentColor);
            box.setSelStart(box.SelStart() + box.SelLength());
        } else if (line.startsWith(QLatin1String("fx.")) || line.startsWith(QLatin1String("progress."))) {
            continue;
        } else {
            box.Find(line, box.SelStart());
            applyErrorStyle(box);
            box.setSelStart(box.SelStart() + box.SelLength());
        }
        box.setSelLength(0);
    }

    colorAll(box, errorPatterns, true);

    box.setSelStart(selStart);
    box.setSelLength(selLength);
}

QString styleLetters(const RichTextBox& box, const QColor& commentColor) {
    QString letters;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        if (block != box.document()->begin()) letters += QLatin1Char('\n');
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QColor color =
                format.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : format.foreground().color();
            const bool bold = format.fontWeight() >= QFont::Bold;
            QChar letter = QLatin1Char('?');
            if (format.fontItalic())
                letter = QLatin1Char('?');
            else if (bold)
                letter = color == ErrorColor ? QLatin1Char('e') : QLatin1Char('?');
            else if (color == QColor(Qt::black))
                letter = QLatin1Char('p');
            else if (color == NumberColor)
                letter = QLatin1Char('n');
            else if (color == CommandColor)
                letter = QLatin1Char('c');
            else if (color == commentColor)
                letter = QLatin1Char('g');
            letters += QString(fragment.length(), letter);
        }
    }
    return letters;
}

} // namespace qv::editor::test
