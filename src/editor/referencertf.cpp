// Markdown (the subset docs/reference.md uses) to RTF for the reference pane.
#include "editor/referencertf.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace qv::editor {

namespace {

// Text as RTF: the three special characters escaped, everything beyond ASCII as \uN with a "?"
// fallback.
QString escaped(QStringView text) {
    QString out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}')
            out += QLatin1Char('\\') + c;
        else if (u == '\t')
            out += QLatin1String("\\tab ");
        else if (u < 0x80)
            out += c;
        else
            out += QStringLiteral("\\u%1?").arg(static_cast<qint16>(u));
    }
    return out;
}

// Inline Markdown: `code`, **bold**, *italic*, [text](address).
QString inlineRtf(const QString& text) {
    QString out;
    bool bold = false, italic = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('`')) {
            const qsizetype end = text.indexOf(QLatin1Char('`'), i + 1);
            if (end > i) {
                out += QLatin1String("{\\f1 ") + escaped(QStringView(text).mid(i + 1, end - i - 1)) +
                       QLatin1Char('}');
                i = end;
                continue;
            }
        }
        if (c == QLatin1Char('*') && i + 1 < text.size() && text[i + 1] == QLatin1Char('*')) {
            bold = !bold;
            out += bold ? QLatin1String("\\b ") : QLatin1String("\\b0 ");
            ++i;
            continue;
        }
        if (c == QLatin1Char('*') && (italic || (i + 1 < text.size() && !text[i + 1].isSpace()))) {
            italic = !italic;
            out += italic ? QLatin1String("\\i ") : QLatin1String("\\i0 ");
            continue;
        }
        if (c == QLatin1Char('[')) {
            static const QRegularExpression link(QStringLiteral("^\\[([^\\]]*)\\]\\(([^)]*)\\)"));
            const QRegularExpressionMatch m = link.match(QStringView(text).mid(i));
            if (m.hasMatch()) {
                out += escaped(m.captured(1));
                i += m.capturedLength() - 1;
                continue;
            }
        }
        out += escaped(QStringView(&text.constData()[i], 1));
    }
    if (bold) out += QLatin1String("\\b0 ");
    if (italic) out += QLatin1String("\\i0 ");
    return out;
}

QStringList tableCells(const QString& line) {
    QString inner = line.trimmed();
    if (inner.startsWith(QLatin1Char('|'))) inner.remove(0, 1);
    if (inner.endsWith(QLatin1Char('|'))) inner.chop(1);
    QStringList cells = inner.split(QLatin1Char('|'));
    for (QString& cell : cells)
        cell = cell.trimmed();
    return cells;
}

class Writer {
public:
    static QString paragraphText(const QString& body, const QString& properties) {
        return QLatin1String("{\\pard") + properties + QLatin1Char(' ') + body + QLatin1String("\\par}\n");
    }
    void paragraph(const QString& body, const QString& properties = QString()) {
        m_out += paragraphText(body, properties);
    }
    static QString headingText(int level, const QString& text) {
        const int size = level == 1 ? 32 : level == 2 ? 26 : 22;
        return paragraphText(QStringLiteral("\\b\\fs%1 ").arg(size) + inlineRtf(text),
                             QStringLiteral("\\sb200\\sa80\\keepn"));
    }
    void heading(int level, const QString& text) {
        if (level == 1 && m_title.isEmpty())
            m_title = text;
        else
            m_out += headingText(level, text);
    }
    void codeBlock(const QStringList& lines) {
        QStringList escapedLines;
        for (const QString& line : lines)
            escapedLines << escaped(line);
        paragraph(QLatin1String("\\f1 ") + escapedLines.join(QLatin1String("\\line ")),
                  QStringLiteral("\\li360\\sa80"));
    }
    // A member table: one entry per row, gathered for the A to Z part; the names first as scripts
    // write them, then what the middle columns say, then the last column as the description. Where the
    // table stood, the section lists its members by their bare names.
    void memberTable(const QStringList& header, const QList<QStringList>& rows, const QString& prefix) {
        static const QRegularExpression name(QStringLiteral("`([A-Za-z_][A-Za-z0-9_]*)`"));
        static const QStringList describing = {QStringLiteral("What it does"), QStringLiteral("Meaning"),
                                               QStringLiteral("Values"), QStringLiteral("Value"),
                                               QStringLiteral("What it draws")};
        QStringList listed;
        for (const QStringList& row : rows) {
            QStringList names;
            for (const QRegularExpressionMatch& m : name.globalMatch(row.value(0)))
                names << prefix + m.captured(1);
            if (names.isEmpty()) continue;
            listed << row.value(0);
            QString first =
                QLatin1String("\\b ") + escaped(names.join(QLatin1String(", "))) + QLatin1String("\\b0");
            QStringList middle;
            for (int i = 1; i + 1 < row.size() && i + 1 < header.size(); ++i)
                if (!row[i].isEmpty() && row[i] != QStringLiteral("—")) middle << inlineRtf(row[i]);
            if (!middle.isEmpty()) first += QLatin1String("\\tab ") + middle.join(QLatin1String("; "));
            QString entry = paragraphText(first, QStringLiteral("\\sb80\\keepn"));
            if (row.size() >= 2) {
                const QString last = header.value(row.size() - 1);
                const QString lead =
                    describing.contains(last) ? QString() : inlineRtf(last) + QLatin1String(": ");
                entry += paragraphText(lead + inlineRtf(row.back()), QStringLiteral("\\li360"));
            }
            m_entries.push_back(
                {prefix == QLatin1String("fx.") ? 0 : 1, names.front().toCaseFolded(), entry});
        }
        if (!listed.isEmpty())
            paragraph(QLatin1String("\\i Members:\\i0  ") + inlineRtf(listed.join(QLatin1String(", "))),
                      QStringLiteral("\\sa80"));
    }
    void plainTable(const QStringList& header, const QList<QStringList>& rows) {
        QStringList cells;
        for (const QString& cell : header)
            cells << inlineRtf(cell);
        paragraph(QLatin1String("\\b ") + cells.join(QLatin1String("\\tab ")) + QLatin1String("\\b0"),
                  QStringLiteral("\\li360"));
        for (const QStringList& row : rows) {
            cells.clear();
            for (const QString& cell : row)
                cells << inlineRtf(cell);
            paragraph(cells.join(QLatin1String("\\tab ")), QStringLiteral("\\li360"));
        }
    }
    // The title, every member's entry from A to Z (FX first, then Progress), then the sections in their
    // order. A name's first occurrence in the document is so its own entry: a name that begins another
    // (Resize, ResizeAspect) sorts before it, and the sections' examples come after all entries.
    QByteArray result() {
        std::stable_sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
            return a.group != b.group ? a.group < b.group : a.key < b.key;
        });
        QString body = headingText(1, m_title);
        body += paragraphText(QStringLiteral("\\b\\fs26 Members from A to Z"),
                              QStringLiteral("\\sb200\\sa80\\keepn"));
        for (const Entry& entry : m_entries)
            body += entry.rtf;
        body += m_out;
        return (QLatin1String("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"
                              "{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}}\n"
                              "{\\info{\\title FX and Progress reference}}\n\\fs18\n") +
                body + QLatin1String("}\n"))
            .toLatin1();
    }

private:
    struct Entry {
        int group; // 0 FX, 1 Progress
        QString key;
        QString rtf;
    };
    QString m_title;
    QString m_out;
    std::vector<Entry> m_entries;
};

} // namespace

QByteArray referenceRtf(const QString& markdown) {
    const QStringList lines = markdown.split(QLatin1Char('\n'));
    Writer writer;
    QString prefix = QStringLiteral("fx.");
    QString pending; // the paragraph being gathered
    QString pendingProperties;
    const auto endParagraph = [&] {
        if (!pending.trimmed().isEmpty())
            writer.paragraph(inlineRtf(pending.trimmed()), pendingProperties + QStringLiteral("\\sa80"));
        pending.clear();
        pendingProperties.clear();
    };
    static const QRegularExpression heading(QStringLiteral("^(#{1,6})\\s+(.*)$"));
    static const QRegularExpression listItem(QStringLiteral("^(\\s*)(-|\\*|\\d+\\.)\\s+(.*)$"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.startsWith(QLatin1String("```"))) {
            endParagraph();
            QStringList code;
            for (++i; i < lines.size() && !lines[i].startsWith(QLatin1String("```")); ++i) {
                QString c = lines[i];
                if (c.endsWith(QLatin1Char('\r'))) c.chop(1);
                code << c;
            }
            writer.codeBlock(code);
            continue;
        }
        if (const QRegularExpressionMatch m = heading.match(line); m.hasMatch()) {
            endParagraph();
            const int level = static_cast<int>(m.captured(1).size());
            if (level == 2)
                prefix = m.captured(2).startsWith(QLatin1String("Progress")) ? QStringLiteral("progress.")
                                                                             : QStringLiteral("fx.");
            writer.heading(level, m.captured(2));
            continue;
        }
        if (line.trimmed() == QLatin1String("---")) {
            endParagraph();
            continue;
        }
        if (line.trimmed().startsWith(QLatin1Char('|'))) {
            endParagraph();
            QList<QStringList> rows;
            for (; i < lines.size() && lines[i].trimmed().startsWith(QLatin1Char('|')); ++i)
                rows << tableCells(lines[i]);
            --i;
            const QStringList header = rows.value(0);
            if (rows.size() >= 2)
                rows.remove(0, 2);
            else
                rows.clear();
            if (header.value(0) == QLatin1String("Member"))
                writer.memberTable(header, rows, prefix);
            else
                writer.plainTable(header, rows);
            continue;
        }
        if (line.trimmed().isEmpty()) {
            endParagraph();
            continue;
        }
        if (const QRegularExpressionMatch m = listItem.match(line); m.hasMatch()) {
            endParagraph();
            const QString marker = m.captured(2);
            pending = (marker == QLatin1String("-") || marker == QLatin1String("*") ? QStringLiteral("\u2022")
                                                                                    : marker) +
                      QLatin1Char('\t') + m.captured(3);
            pendingProperties = QStringLiteral("\\li360\\fi-360");
            continue;
        }
        pending += QLatin1Char(' ') + line.trimmed();
    }
    endParagraph();
    return writer.result();
}

} // namespace qv::editor
