// Colouring in one pass: plain string searches on a case-folded copy of the text stand in for the
// rich-text box's Find, so no selection moves and nothing is drawn until the final runs are applied.
#include "editor/colorizer.h"

#include "editor/richtextbox.h"
#include "vbscript/variant.h"

#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace qv::editor {

namespace {

constexpr std::uint8_t AnyStyle = 0xFE;   // a line break: whatever format it has is invisible
constexpr std::uint8_t OtherStyle = 0xFF; // a format no rule produces

void mark(std::vector<ScriptStyle>& styles, qsizetype at, qsizetype length, ScriptStyle style) {
    std::fill(styles.begin() + at, styles.begin() + at + length, style);
}

// Marks, for every needle in order, each occurrence found by searching forward from the end of the
// previous one (from 0 at first), as the repeated Find of a catalogue entry does. Needles are folded
// and non-empty. One scan over the text serves all of them: each needle keeps the position its next
// search would start from, and a needle is tried only where the text holds its first character.
void markOccurrences(std::vector<ScriptStyle>& styles, QStringView folded, const QStringList& needles,
                     ScriptStyle style) {
    if (needles.isEmpty()) return;
    QHash<char16_t, std::vector<int>> byFirst;
    for (int i = 0; i < needles.size(); ++i)
        byFirst[needles[i].front().unicode()].push_back(i);
    std::vector<qsizetype> nextFrom(needles.size(), 0);
    const qsizetype n = folded.size();
    for (qsizetype at = 0; at < n; ++at) {
        const auto bucket = byFirst.constFind(folded[at].unicode());
        if (bucket == byFirst.constEnd()) continue;
        for (int index : *bucket) {
            const QString& needle = needles[index];
            if (at < nextFrom[index] || needle.size() > n - at) continue;
            if (folded.mid(at, needle.size()) != needle) continue;
            mark(styles, at, needle.size(), style);
            nextFrom[index] = at + needle.size();
        }
    }
}

// Folded, "\n"-line-broken, non-empty needles without repeats (a repeat finds the same occurrences).
QStringList searchNeedles(const QStringList& texts) {
    QStringList needles;
    for (const QString& text : texts) {
        QString needle = text;
        needle.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        needle = foldCase(needle);
        if (!needle.isEmpty() && !needles.contains(needle)) needles << needle;
    }
    return needles;
}

std::uint8_t styleCode(const QTextCharFormat& format, const QColor& commentColor) {
    const QBrush brush = format.foreground();
    const QColor color = brush.style() == Qt::NoBrush ? QColor(Qt::black) : brush.color();
    const bool bold = format.fontWeight() >= QFont::Bold;
    if (format.fontItalic()) return OtherStyle;
    if (bold) return color == ErrorColor ? std::uint8_t(ScriptStyle::Error) : OtherStyle;
    if (color == QColor(Qt::black)) return std::uint8_t(ScriptStyle::Plain);
    if (color == commentColor) return std::uint8_t(ScriptStyle::Comment);
    if (color == NumberColor) return std::uint8_t(ScriptStyle::Number);
    if (color == CommandColor) return std::uint8_t(ScriptStyle::Command);
    return OtherStyle;
}

} // namespace

QTextCharFormat styleFormat(ScriptStyle style, const QColor& commentColor) {
    QTextCharFormat format;
    switch (style) {
    case ScriptStyle::Plain: format.setForeground(QColor(Qt::black)); break;
    case ScriptStyle::Number: format.setForeground(NumberColor); break;
    case ScriptStyle::Command: format.setForeground(CommandColor); break;
    case ScriptStyle::Comment: format.setForeground(commentColor); break;
    case ScriptStyle::Error: format.setForeground(ErrorColor); break;
    }
    format.setFontWeight(style == ScriptStyle::Error ? QFont::Bold : QFont::Normal);
    format.setFontItalic(false);
    return format;
}

bool isNumericWord(QStringView word) {
    double value = 0;
    return vbs::parseNumber(std::u16string_view(reinterpret_cast<const char16_t*>(word.utf16()),
                                                static_cast<size_t>(word.size())),
                            value);
}

std::vector<ScriptStyle> computeScriptStyles(QStringView text, const QStringList& commandList,
                                             const QStringList& errorPatterns) {
    const qsizetype n = text.size();
    std::vector<ScriptStyle> styles(static_cast<size_t>(n), ScriptStyle::Plain);
    const QString folded = foldCase(text);
    const auto find = [&](QStringView foldedNeedle, qsizetype from) -> qsizetype {
        if (foldedNeedle.isEmpty() || from > n) return -1;
        return QStringView(folded).indexOf(foldedNeedle, from);
    };

    // Numbers: words between blanks, commas and line breaks. The cursor moves by each word's length
    // from where the word was found (or from where it stood), never over the separators.
    qsizetype cursor = 0;
    for (qsizetype start = 0, i = 0; i <= n; ++i) {
        if (i < n && text[i] != QLatin1Char(' ') && text[i] != QLatin1Char(',') &&
            text[i] != QLatin1Char('\n'))
            continue;
        const QStringView word = text.mid(start, i - start);
        if (!word.isEmpty() && isNumericWord(word)) {
            const qsizetype at = find(QStringView(folded).mid(start, word.size()), cursor);
            if (at >= 0) {
                mark(styles, at, word.size(), ScriptStyle::Number);
                cursor = at;
            }
        }
        cursor += word.size();
        start = i + 1;
    }

    markOccurrences(styles, folded, searchNeedles(commandList), ScriptStyle::Command);

    // Lines: comment lines green, statement lines in the error style, each found from where the
    // previous one ended; "fx." and "progress." lines (exact case, no indent) are passed over.
    cursor = 0;
    for (qsizetype start = 0, i = 0; i <= n; ++i) {
        if (i < n && text[i] != QLatin1Char('\n')) continue;
        const QStringView line = text.mid(start, i - start);
        const QStringView foldedLine = QStringView(folded).mid(start, line.size());
        start = i + 1;
        const bool comment = line.startsWith(QLatin1String("//")) || line.startsWith(QLatin1String("\\\\"));
        if (!comment &&
            (line.startsWith(QLatin1String("fx.")) || line.startsWith(QLatin1String("progress."))))
            continue;
        const qsizetype at = find(foldedLine, cursor);
        if (at < 0) continue;
        mark(styles, at, line.size(), comment ? ScriptStyle::Comment : ScriptStyle::Error);
        cursor = at + line.size();
    }

    markOccurrences(styles, folded, searchNeedles(errorPatterns), ScriptStyle::Error);
    return styles;
}

int applyScriptStyles(QTextDocument* document, const std::vector<ScriptStyle>& styles,
                      const QColor& commentColor) {
    const qsizetype n = static_cast<qsizetype>(styles.size());
    std::vector<std::uint8_t> have(static_cast<size_t>(n), OtherStyle);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const std::uint8_t code = styleCode(fragment.charFormat(), commentColor);
            const qsizetype from = std::min<qsizetype>(fragment.position(), n);
            const qsizetype to = std::min<qsizetype>(fragment.position() + fragment.length(), n);
            std::fill(have.begin() + from, have.begin() + to, code);
        }
        const qsizetype separator = block.position() + block.length() - 1;
        if (separator < n) have[separator] = AnyStyle;
    }
    QTextCursor cursor(document);
    int runs = 0;
    for (qsizetype i = 0; i < n;) {
        if (have[i] == AnyStyle || have[i] == std::uint8_t(styles[i])) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && styles[j] == styles[i] && have[j] != std::uint8_t(styles[j]))
            ++j;
        if (runs++ == 0) cursor.beginEditBlock();
        cursor.setPosition(static_cast<int>(i));
        cursor.setPosition(static_cast<int>(j), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(styleFormat(styles[i], commentColor));
        i = j;
    }
    if (runs > 0) cursor.endEditBlock();
    return runs;
}

} // namespace qv::editor
