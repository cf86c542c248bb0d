// The RTF reader: a tokenizer over the bytes and an explicit stack of group states (no recursion, so
// deep nesting cannot overflow the stack), writing runs of formatted text through one QTextCursor.
#include "editor/rtfreader.h"

#include <QColor>
#include <QHash>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cctype>
#include <optional>
#include <tuple>
#include <vector>

namespace qv::editor {

namespace {

// Deeper nesting than any writer produces marks a damaged file.
constexpr int MaxDepth = 2000;

enum class Destination { Text, Skip, FontTable, ColorTable };

struct GroupState {
    Destination destination = Destination::Text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = 24;
    int color = 0;
    int font = -1;
    int unicodeSkip = 1;
    bool inTable = false;
};

// The character a symbol control word stands for; the wide spaces show as one blank.
std::optional<QChar> symbolOf(const QByteArray& word) {
    static const QHash<QByteArray, char16_t> symbols = {
        {"bullet", 0x2022}, {"emdash", 0x2014},    {"endash", 0x2013},    {"lquote", 0x2018},
        {"rquote", 0x2019}, {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", u' '},
        {"enspace", u' '},  {"qmspace", u' '},
    };
    const auto it = symbols.constFind(word);
    return it == symbols.cend() ? std::nullopt : std::optional<QChar>(QChar(*it));
}

// Destinations whose text is never shown: tables of the document, metadata, pictures, fields' codes.
bool isSkippedDestination(const QByteArray& word) {
    static const QList<QByteArray> skipped = {"stylesheet",
                                              "info",
                                              "pict",
                                              "object",
                                              "header",
                                              "headerl",
                                              "headerr",
                                              "headerf",
                                              "footer",
                                              "footerl",
                                              "footerr",
                                              "footerf",
                                              "footnote",
                                              "listtable",
                                              "listoverridetable",
                                              "revtbl",
                                              "rsidtbl",
                                              "generator",
                                              "xmlnstbl",
                                              "pgdsctbl",
                                              "themedata",
                                              "colorschememapping",
                                              "datastore",
                                              "latentstyles",
                                              "filetbl",
                                              "fldinst",
                                              "author",
                                              "operator",
                                              "title",
                                              "subject",
                                              "keywords",
                                              "comment",
                                              "doccomm",
                                              "company",
                                              "falt",
                                              "panose",
                                              "bkmkstart",
                                              "bkmkend",
                                              "txe",
                                              "xe",
                                              "tc",
                                              "userprops",
                                              "ftnsep",
                                              "ftnsepc",
                                              "ftncn",
                                              "aftnsep",
                                              "aftnsepc",
                                              "aftncn",
                                              "listpicture",
                                              "shp",
                                              "shpinst",
                                              "nonshppict",
                                              "private",
                                              "annotation",
                                              "atnid",
                                              "atnauthor",
                                              "mmathPr",
                                              "wgrffmtfilter",
                                              "pgdsc",
                                              "listlevel",
                                              "leveltext",
                                              "levelnumbers",
                                              "fontemb",
                                              "fontfile",
                                              "objdata",
                                              "background",
                                              "docvar",
                                              "template"};
    return skipped.contains(word);
}

class Reader {
public:
    Reader(const QByteArray& data, QTextDocument* document) : m_data(data), m_cursor(document) {}

    RtfResult run();

private:
    RtfResult fail(const QString& why) {
        m_cursor.document()->clear();
        return {false, why};
    }
    void controlWord(const QByteArray& word, bool hasParam, int param);
    void controlSymbol(char symbol);
    void text(QChar c);
    void textBytes();
    void flush();
    void newParagraph();
    QTextCharFormat formatOf(const GroupState& s) const;
    QString decodeBytes(const QByteArray& bytes);

    GroupState& state() { return m_stack.back(); }

    const QByteArray& m_data;
    qsizetype m_pos = 0;
    QTextCursor m_cursor;
    std::vector<GroupState> m_stack;
    QString m_run; // text waiting to be written in m_runFormat
    QTextCharFormat m_runFormat;
    std::tuple<bool, bool, bool, int, int, int> m_runKey;
    QByteArray m_pendingBytes; // consecutive \'hh bytes, decoded together (double-byte code pages)
    int m_skipChars = 0;       // fallback characters after \uN still to skip
    int m_codePage = 1252;
    int m_decoderPage = -1;
    std::optional<QStringDecoder> m_decoder;
    int m_defaultFont = -1;
    QHash<int, QString> m_fonts;
    std::vector<QColor> m_colors;
    bool m_colorSeen = false; // a component was given for the colour table entry being read
    QColor m_colorEntry{0, 0, 0};
    QString m_fontName; // name of the font table entry being read
    int m_fontEntry = -1;
    QChar m_cellSeparator; // written before the next text of a table row (tab or blank)
    bool m_rowHasText = false;
    bool m_blockHasText = false;
};

QTextCharFormat Reader::formatOf(const GroupState& s) const {
    QTextCharFormat f;
    f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.italic);
    f.setFontUnderline(s.underline);
    f.setFontPointSize(std::clamp(s.halfPoints, 2, 3276) / 2.0);
    if (s.color > 0 && s.color < static_cast<int>(m_colors.size()) && m_colors[s.color].isValid())
        f.setForeground(m_colors[s.color]);
    const int font = s.font >= 0 ? s.font : m_defaultFont;
    if (m_fonts.contains(font)) f.setFontFamilies({m_fonts.value(font)});
    return f;
}

QString Reader::decodeBytes(const QByteArray& bytes) {
    if (m_decoderPage != m_codePage) {
        m_decoderPage = m_codePage;
        m_decoder.emplace(QStringLiteral("windows-%1").arg(m_codePage).toLatin1().constData());
        if (!m_decoder->isValid()) m_decoder.emplace("windows-1252");
    }
    if (!m_decoder->isValid()) return QString::fromLatin1(bytes);
    // Each run is decoded on its own: a stateless decode keeps a broken byte pair from spilling over.
    m_decoder->resetState();
    return m_decoder->decode(bytes);
}

void Reader::flush() {
    if (!m_pendingBytes.isEmpty()) {
        const QByteArray bytes = std::exchange(m_pendingBytes, {});
        for (QChar c : decodeBytes(bytes))
            text(c);
    }
    if (m_run.isEmpty()) return;
    m_cursor.insertText(m_run, m_runFormat);
    m_run.clear();
}

void Reader::text(QChar c) {
    GroupState& s = state();
    if (s.destination == Destination::Skip) return;
    if (s.destination == Destination::FontTable) {
        if (c == QLatin1Char(';')) {
            if (m_fontEntry >= 0) m_fonts.insert(m_fontEntry, m_fontName.trimmed());
            m_fontName.clear();
        } else {
            m_fontName += c;
        }
        return;
    }
    if (s.destination == Destination::ColorTable) {
        if (c == QLatin1Char(';')) {
            m_colors.push_back(m_colorSeen ? m_colorEntry : QColor());
            m_colorEntry = QColor(0, 0, 0);
            m_colorSeen = false;
        }
        return;
    }
    if (s.inTable && !m_cellSeparator.isNull()) {
        if (m_rowHasText) m_run += m_cellSeparator;
        m_cellSeparator = QChar();
    }
    // The format is built only when the character properties differ from those of the run.
    const auto key = std::make_tuple(s.bold, s.italic, s.underline, s.halfPoints, s.color, s.font);
    if (m_run.isEmpty() || key != m_runKey) {
        const QTextCharFormat format = formatOf(s);
        if (format != m_runFormat && !m_run.isEmpty()) flush();
        m_runFormat = format;
        m_runKey = key;
    }
    m_run += c;
    m_rowHasText = m_rowHasText || s.inTable;
    m_blockHasText = true;
}

void Reader::newParagraph() {
    flush();
    m_cursor.insertBlock();
    m_cellSeparator = QChar();
    m_rowHasText = false;
    m_blockHasText = false;
}

void Reader::controlSymbol(char symbol) {
    switch (symbol) {
    case '\\':
    case '{':
    case '}': text(QLatin1Char(symbol)); break;
    case '~': text(QChar::Nbsp); break;
    case '_': text(QChar(0x2011)); break;
    case '\n':
    case '\r': controlWord("par", false, 0); break;
    case '*': break; // handled where the group opens
    default: break;  // optional hyphen, index subentry and the rest show nothing
    }
}

void Reader::controlWord(const QByteArray& word, bool hasParam, int param) {
    GroupState& s = state();
    const bool on = !hasParam || param != 0;
    if (s.destination == Destination::ColorTable) {
        const int v = std::clamp(param, 0, 255);
        if (word == "red")
            m_colorEntry.setRed(v);
        else if (word == "green")
            m_colorEntry.setGreen(v);
        else if (word == "blue")
            m_colorEntry.setBlue(v);
        else
            return;
        m_colorSeen = true;
        return;
    }
    if (s.destination == Destination::FontTable) {
        if (word == "f") m_fontEntry = param;
        return;
    }
    if (word == "fonttbl") {
        s.destination = Destination::FontTable;
        return;
    }
    if (word == "colortbl") {
        s.destination = Destination::ColorTable;
        return;
    }
    if (isSkippedDestination(word)) {
        s.destination = Destination::Skip;
        return;
    }
    if (word == "ansicpg") {
        m_codePage = param;
        return;
    }
    if (word == "deff") {
        m_defaultFont = param;
        return;
    }
    if (word == "bin") {
        // Binary data belongs to a picture or object; its bytes are skipped unread.
        m_pos += std::max(param, 0);
        return;
    }
    if (word == "uc") {
        s.unicodeSkip = std::clamp(param, 0, 16);
        return;
    }
    if (word == "u") {
        int code = param;
        if (code < 0) code += 65536;
        text(QChar(static_cast<char16_t>(std::clamp(code, 0, 0xFFFF))));
        m_skipChars = s.unicodeSkip;
        return;
    }
    if (s.destination == Destination::Skip) return;
    if (word == "par" || word == "sect" || word == "page") {
        if (s.inTable) {
            if (m_rowHasText) m_cellSeparator = QLatin1Char(' ');
        } else {
            newParagraph();
        }
    } else if (word == "line") {
        text(QChar::LineSeparator);
    } else if (word == "tab") {
        text(QLatin1Char('\t'));
    } else if (word == "cell" || word == "nestcell") {
        m_cellSeparator = QLatin1Char('\t');
    } else if (word == "row" || word == "nestrow") {
        if (m_blockHasText) newParagraph();
        m_rowHasText = false;
        m_cellSeparator = QChar();
    } else if (word == "intbl") {
        s.inTable = true;
    } else if (word == "pard") {
        s.inTable = false;
    } else if (word == "plain") {
        s.bold = s.italic = s.underline = false;
        s.halfPoints = 24;
        s.color = 0;
        s.font = -1;
    } else if (word == "b") {
        s.bold = on;
    } else if (word == "i") {
        s.italic = on;
    } else if (word == "ul") {
        s.underline = on;
    } else if (word == "ulnone") {
        s.underline = false;
    } else if (word == "fs") {
        s.halfPoints = hasParam ? param : 24;
    } else if (word == "cf") {
        s.color = param;
    } else if (word == "f") {
        s.font = param;
    } else if (const std::optional<QChar> c = symbolOf(word)) {
        text(*c);
    }
}

RtfResult Reader::run() {
    m_cursor.document()->clear();
    m_cursor = QTextCursor(m_cursor.document());
    const qsizetype size = m_data.size();
    while (m_pos < size &&
           (m_data[m_pos] == ' ' || m_data[m_pos] == '\r' || m_data[m_pos] == '\n' || m_data[m_pos] == '\t'))
        ++m_pos;
    if (!m_data.mid(m_pos, 5).startsWith("{\\rtf"))
        return fail(QStringLiteral("this is not a Rich Text Format document."));
    m_cursor.beginEditBlock();
    bool closed = false;
    bool starred = false; // the group just opened began with \*
    while (m_pos < size && !closed) {
        const char c = m_data[m_pos];
        if (c == '{') {
            ++m_pos;
            if (m_stack.size() >= MaxDepth) {
                m_cursor.endEditBlock();
                return fail(QStringLiteral("the document is damaged: its groups nest too deeply."));
            }
            flush();
            m_stack.push_back(m_stack.empty() ? GroupState() : m_stack.back());
            m_skipChars = 0;
            starred = false;
            continue;
        }
        if (c == '}') {
            ++m_pos;
            flush();
            if (state().destination == Destination::FontTable) {
                // An entry may end with its group instead of a ";".
                if (m_fontEntry >= 0 && !m_fontName.trimmed().isEmpty())
                    m_fonts.insert(m_fontEntry, m_fontName.trimmed());
                m_fontName.clear();
            }
            m_stack.pop_back();
            m_skipChars = 0;
            starred = false;
            closed = m_stack.empty();
            continue;
        }
        if (m_stack.empty()) {
            ++m_pos;
            continue;
        }
        if (c == '\\') {
            ++m_pos;
            if (m_pos >= size) break;
            const char n = m_data[m_pos];
            if (std::isalpha(static_cast<unsigned char>(n))) {
                const qsizetype start = m_pos;
                while (m_pos < size && m_pos - start < 32 &&
                       std::isalpha(static_cast<unsigned char>(m_data[m_pos])))
                    ++m_pos;
                const QByteArray word = m_data.mid(start, m_pos - start);
                bool hasParam = false;
                bool negative = false;
                long long value = 0;
                if (m_pos < size && m_data[m_pos] == '-') {
                    negative = true;
                    ++m_pos;
                }
                int digits = 0;
                while (m_pos < size && std::isdigit(static_cast<unsigned char>(m_data[m_pos]))) {
                    if (digits < 10) value = value * 10 + (m_data[m_pos] - '0');
                    ++digits;
                    ++m_pos;
                }
                hasParam = digits > 0;
                if (m_pos < size && m_data[m_pos] == ' ') ++m_pos;
                value = std::clamp(negative ? -value : value, -2147483647LL, 2147483647LL);
                if (starred) {
                    // {\*\word ...}: a destination the reader does not know is skipped whole.
                    starred = false;
                    if (word != "fldrslt" && word != "fonttbl" && word != "colortbl") {
                        state().destination = Destination::Skip;
                        continue;
                    }
                }
                if (m_skipChars > 0 && word != "u" && word != "par") {
                    // A control word stands for one fallback character of the preceding \uN.
                    --m_skipChars;
                    if (word == "bin") m_pos += std::max<long long>(value, 0);
                    continue;
                }
                if (word != "bin") flush();
                controlWord(word, hasParam, static_cast<int>(value));
                if (m_pos > size) {
                    m_cursor.endEditBlock();
                    return fail(QStringLiteral("the document is damaged: binary data runs past its end."));
                }
                continue;
            }
            if (n == '\'') {
                if (m_pos + 2 >= size) break;
                const QByteArray hex = m_data.mid(m_pos + 1, 2);
                m_pos += 3;
                bool ok = false;
                const int byte = hex.toInt(&ok, 16);
                if (!ok || byte < 0 || byte > 255) continue;
                if (m_skipChars > 0) {
                    --m_skipChars;
                    continue;
                }
                if (state().destination != Destination::Text) {
                    text(QChar(byte));
                    continue;
                }
                m_pendingBytes += static_cast<char>(byte);
                continue;
            }
            ++m_pos;
            if (n == '*') {
                starred = true;
                continue;
            }
            if (m_skipChars > 0) {
                --m_skipChars;
                continue;
            }
            flush();
            controlSymbol(n);
            continue;
        }
        ++m_pos;
        starred = false;
        if (c == '\r' || c == '\n' || c == '\0') continue;
        if (m_skipChars > 0) {
            --m_skipChars;
            continue;
        }
        if (!m_pendingBytes.isEmpty()) flush();
        // Plain bytes are text in the document's code page; ASCII needs no decoder.
        if (static_cast<unsigned char>(c) < 0x80) {
            text(QLatin1Char(c));
        } else {
            m_pendingBytes += c;
        }
    }
    flush();
    m_cursor.endEditBlock();
    if (!closed) return fail(QStringLiteral("the document is damaged: it ends inside a group."));
    return {true, {}};
}

} // namespace

RtfResult readRtf(const QByteArray& data, QTextDocument* document) {
    Reader reader(data, document);
    return reader.run();
}

} // namespace qv::editor
