// Tokenizer: comments (' and Rem), line continuation " _", string, number, &H/&O and #date# literals.
#include "vbscript/lexer.h"

#include "vbscript/errors.h"

#if __has_include("datetime.h")
#include "vbscript/datetime.h"
#include "vbscript/locales.h"
#endif

#include <cmath>

namespace vbs {

namespace {

bool isNameStart(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c > 0x7F;
}
bool isNameChar(char16_t c) {
    return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'_';
}
bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
bool isSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == 0xA0 || c == 0xFEFF;
}

class Lexer {
public:
    explicit Lexer(const String& text) : m_s(text) {}

    std::vector<Token> run() {
        while (true) {
            size_t before = m_i;
            skipBlanks();
            m_space = m_i != before;
            if (m_i >= m_s.size()) break;
            char16_t c = m_s[m_i];
            if (c == u'\'') {
                skipToLineEnd();
                continue;
            }
            if (c == u':') {
                Token t = start(Tok::Newline);
                t.text = u":";
                push(std::move(t));
                ++m_i;
                continue;
            }
            if (c == u'\r' || c == u'\n') {
                Token t = start(Tok::Newline);
                if (c == u'\r' && m_i + 1 < m_s.size() && m_s[m_i + 1] == u'\n') ++m_i;
                ++m_i;
                ++m_line;
                m_lineStart = m_i;
                push(std::move(t));
                continue;
            }
            if (c == u'_' && continuationAhead()) continue;
            if (isNameStart(c)) {
                lexName();
                continue;
            }
            if (c == u'[') {
                lexBracketName();
                continue;
            }
            // A '.' before a digit starts a number even behind a name: member names never start
            // with a digit, and `S.5` calls S with 0.5.
            if (isDigit(c) || (c == u'.' && m_i + 1 < m_s.size() && isDigit(m_s[m_i + 1]))) {
                lexNumber();
                continue;
            }
            if (c == u'"') {
                lexString();
                continue;
            }
            if (c == u'#' && dateCanStart()) {
                lexDate();
                continue;
            }
            if (c == u'&' && radixAhead()) {
                lexRadix();
                continue;
            }
            lexOperator();
        }
        Token end = start(Tok::Newline);
        push(std::move(end));
        Token eof = start(Tok::End);
        push(std::move(eof));
        return std::move(m_out);
    }

private:
    [[noreturn]] void fail(int number) {
        ScriptError e(number);
        e.compileError = true;
        e.line = m_line;
        e.column = static_cast<int>(m_i - m_lineStart) + 1;
        throw e;
    }

    Token start(Tok type) {
        Token t;
        t.type = type;
        t.line = m_line;
        t.column = static_cast<int>(m_i - m_lineStart) + 1;
        t.spaceBefore = m_space;
        return t;
    }

    void push(Token t) { m_out.push_back(std::move(t)); }

    void skipBlanks() {
        while (m_i < m_s.size() && isSpace(m_s[m_i]))
            ++m_i;
    }

    void skipToLineEnd() {
        while (m_i < m_s.size() && m_s[m_i] != u'\r' && m_s[m_i] != u'\n')
            ++m_i;
    }

    // "_" followed by blanks and a line break joins the next line to this one (a "_" that ends a
    // name belongs to the name, so here it follows a blank, an operator or a literal).
    bool continuationAhead() {
        size_t j = m_i + 1;
        while (j < m_s.size() && isSpace(m_s[j]))
            ++j;
        if (j < m_s.size() && m_s[j] != u'\r' && m_s[j] != u'\n') return false;
        if (j < m_s.size() && m_s[j] == u'\r') ++j;
        if (j < m_s.size() && m_s[j] == u'\n') ++j;
        m_i = j;
        ++m_line;
        m_lineStart = m_i;
        return true;
    }

    // A "#" opens a date literal except directly behind a value (where it would be a type suffix,
    // which VBScript does not have): `Echo #1/2/2026#` and `To #...#` start dates after a blank.
    bool dateCanStart() const {
        if (!prevIsValue()) return true;
        const Token& p = m_out.back();
        const bool blankBefore = m_i > 0 && (m_s[m_i - 1] == u' ' || m_s[m_i - 1] == u'\t');
        return blankBefore && p.type == Tok::Name;
    }

    bool prevIsValue() const {
        if (m_out.empty()) return false;
        const Token& p = m_out.back();
        if (p.type == Tok::Number || p.type == Tok::String || p.type == Tok::Date) return true;
        if (p.type == Tok::Name) return true;
        return p.is(u")");
    }

    void lexName() {
        Token t = start(Tok::Name);
        t.afterDot = !m_out.empty() && m_out.back().is(u".");
        size_t b = m_i;
        while (m_i < m_s.size() && isNameChar(m_s[m_i]))
            ++m_i;
        t.text = m_s.substr(b, m_i - b);
        if (t.text.size() > 255) fail(1030);
        t.folded = foldCase(t.text);
        if (!t.afterDot && t.folded == u"rem" && (m_i >= m_s.size() || !isNameChar(m_s[m_i]))) {
            skipToLineEnd();
            return;
        }
        push(std::move(t));
    }

    void lexBracketName() {
        Token t = start(Tok::Name);
        t.text = enclosed(u']', 1007);
        t.folded = foldCase(t.text);
        t.bracketed = true;
        push(std::move(t));
    }

    // The text from just after the opening character at m_i up to `close`, which must come before
    // the end of the line (else error `err`); m_i ends past `close`.
    String enclosed(char16_t close, int err) {
        const size_t b = ++m_i;
        while (m_i < m_s.size() && m_s[m_i] != close && m_s[m_i] != u'\r' && m_s[m_i] != u'\n')
            ++m_i;
        if (m_i >= m_s.size() || m_s[m_i] != close) fail(err);
        return m_s.substr(b, m_i++ - b);
    }

    void lexNumber() {
        Token t = start(Tok::Number);
        size_t b = m_i;
        bool isFloat = false;
        while (m_i < m_s.size() && isDigit(m_s[m_i]))
            ++m_i;
        if (m_i < m_s.size() && m_s[m_i] == u'.') {
            isFloat = true;
            ++m_i;
            while (m_i < m_s.size() && isDigit(m_s[m_i]))
                ++m_i;
        }
        if (m_i < m_s.size() && (m_s[m_i] == u'e' || m_s[m_i] == u'E')) {
            size_t j = m_i + 1;
            if (j < m_s.size() && (m_s[j] == u'+' || m_s[j] == u'-')) ++j;
            if (j < m_s.size() && isDigit(m_s[j])) {
                isFloat = true;
                m_i = j;
                while (m_i < m_s.size() && isDigit(m_s[m_i]))
                    ++m_i;
            }
        }
        if (m_i < m_s.size() && isNameStart(m_s[m_i])) fail(1025);
        std::string digits;
        for (size_t k = b; k < m_i; ++k)
            digits.push_back(static_cast<char>(m_s[k]));
        double d = std::strtod(digits.c_str(), nullptr);
        if (std::isinf(d)) fail(1031);
        if (!isFloat && d <= 32767)
            t.value = Variant::fromInt16(static_cast<int16_t>(d));
        else if (!isFloat && d <= 2147483647.0)
            t.value = Variant::fromInt32(static_cast<int32_t>(d));
        else
            t.value = Variant::fromDouble(d);
        t.text = m_s.substr(b, m_i - b);
        push(std::move(t));
    }

    // '&' starts a number only when digits of its base follow (`s&h` is a concatenation); `&O`
    // before a digit that is not octal is a malformed literal.
    bool radixAhead() {
        size_t j = m_i + 1;
        if (j >= m_s.size()) return false;
        bool hex = m_s[j] == u'h' || m_s[j] == u'H';
        bool oct = m_s[j] == u'o' || m_s[j] == u'O';
        if (hex || oct) ++j;
        if (j >= m_s.size()) return false;
        char16_t d = m_s[j];
        if (hex) return isDigit(d) || (d >= u'a' && d <= u'f') || (d >= u'A' && d <= u'F');
        if (oct && isDigit(d) && d > u'7') fail(1002);
        return d >= u'0' && d <= u'7';
    }

    // &H1F, &O17, &17 (octal).
    void lexRadix() {
        Token t = start(Tok::Number);
        ++m_i;
        int base = 8;
        if (m_s[m_i] == u'h' || m_s[m_i] == u'H')
            base = 16, ++m_i;
        else if (m_s[m_i] == u'o' || m_s[m_i] == u'O')
            ++m_i;
        uint64_t v = 0;
        int digits = 0;
        while (m_i < m_s.size()) {
            char16_t c = m_s[m_i];
            int d = isDigit(c)                 ? c - u'0'
                    : (c >= u'a' && c <= u'f') ? c - u'a' + 10
                    : (c >= u'A' && c <= u'F') ? c - u'A' + 10
                                               : 99;
            if (d >= base) break;
            v = v * base + d;
            if (v > 0xFFFFFFFFull) fail(1031);
            ++digits;
            ++m_i;
        }
        if (digits == 0) fail(1031);
        // A trailing '&' is allowed and changes nothing: the value decides, an Integer up to
        // &H7FFF, else a Long (eight digits wrap round to negative Longs).
        if (m_i < m_s.size() && m_s[m_i] == u'&') ++m_i;
        if (v <= 0x7FFF)
            t.value = Variant::fromInt16(static_cast<int16_t>(v));
        else
            t.value = Variant::fromInt32(static_cast<int32_t>(static_cast<uint32_t>(v)));
        push(std::move(t));
    }

    void lexString() {
        Token t = start(Tok::String);
        ++m_i;
        String s;
        while (true) {
            if (m_i >= m_s.size() || m_s[m_i] == u'\r' || m_s[m_i] == u'\n') fail(1033);
            if (m_s[m_i] == u'"') {
                if (m_i + 1 < m_s.size() && m_s[m_i + 1] == u'"') {
                    s.push_back(u'"');
                    m_i += 2;
                    continue;
                }
                ++m_i;
                break;
            }
            s.push_back(m_s[m_i++]);
        }
        t.value = Variant::fromString(std::move(s));
        push(std::move(t));
    }

    void lexDate() {
        Token t = start(Tok::Date);
        const String text = enclosed(u'#', 1033);
        double serial = 0;
#if __has_include("datetime.h")
        if (!parseDateText(text, *findLocale(1033), serial)) fail(1002);
#else
        fail(1002);
#endif
        t.value = Variant::fromDate(serial);
        push(std::move(t));
    }

    void lexOperator() {
        Token t = start(Tok::Op);
        char16_t c = m_s[m_i];
        static const char16_t kSingles[] = u"+-*/\\^&=<>(),.";
        bool known = false;
        for (const char16_t* p = kSingles; *p; ++p)
            if (*p == c) known = true;
        if (!known) fail(1032);
        ++m_i;
        t.text = String(1, c);
        if (m_i < m_s.size()) {
            char16_t n = m_s[m_i];
            if ((c == u'<' && (n == u'>' || n == u'=')) || (c == u'>' && n == u'=')) {
                t.text.push_back(n);
                ++m_i;
            } else if (c == u'>' && n == u'<') {
                t.text = u"<>"; // "><" is an accepted spelling of "<>"
                ++m_i;
            } else if (c == u'=' && (n == u'<' || n == u'>')) {
                // "=<" and "=>" are accepted spellings of "<=" and ">="
                t.text = n == u'<' ? u"<=" : u">=";
                ++m_i;
            }
        }
        push(std::move(t));
    }

    const String& m_s;
    size_t m_i = 0;
    int m_line = 1;
    size_t m_lineStart = 0;
    bool m_space = false;
    std::vector<Token> m_out;
};

} // namespace

std::vector<Token> tokenize(const String& text) {
    return Lexer(text).run();
}

} // namespace vbs
