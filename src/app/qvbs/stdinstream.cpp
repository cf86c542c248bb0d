// WScript.StdIn: line-at-a-time reading of standard input with the TextStream reading members.
#include "stdinstream.h"

#include "errors.h"
#include "unicode.h"

#include <cstdlib>

namespace qvbs {

using namespace vbs;

namespace {

// Consumed text is dropped from the buffer once this much has piled up, so a long pipe read line
// by line keeps a bounded buffer.
constexpr size_t kCompactAt = 64 * 1024;

} // namespace

StdInStream::StdInStream(std::FILE* in) : BoundObject(u"TextStream"), m_in(in) {
    auto text = [](String s) { return Variant::fromString(std::move(s)); };
    auto none = [](auto&& f) {
        return [f](BoundCall& c) {
            f(c);
            return Variant();
        };
    };
    method(u"Read", {byVal(ParamType::Long)},
           [this, text](BoundCall& c) { return text(read(c.longValue(0))); });
    method(u"ReadLine", {}, [this, text](BoundCall&) { return text(readLine()); });
    method(u"ReadAll", {}, [this, text](BoundCall&) { return text(readAll()); });
    method(u"Skip", {byVal(ParamType::Long)}, none([this](BoundCall& c) { skip(c.longValue(0)); }));
    method(u"SkipLine", {}, none([this](BoundCall&) { skipLine(); }));
    method(u"Close", {}, [](BoundCall&) { return Variant(); });
    auto badMode = [](BoundCall&) -> Variant { throwError(ERR_BAD_FILE_MODE); };
    method(u"Write", {byVal(ParamType::Variant)}, badMode);
    method(u"WriteLine", {optional(ParamType::Variant)}, badMode);
    method(u"WriteBlankLines", {byVal(ParamType::Variant)}, badMode);
    property(u"AtEndOfStream", ParamType::Boolean,
             [this](BoundCall&) { return Variant::fromBool(atEndOfStream()); });
    property(u"AtEndOfLine", ParamType::Boolean,
             [this](BoundCall&) { return Variant::fromBool(atEndOfLine()); });
    property(u"Line", ParamType::Long, [this](BoundCall&) { return Variant::fromInt32(m_line); });
    property(u"Column", ParamType::Long, [this](BoundCall&) { return Variant::fromInt32(m_column); });
}

bool StdInStream::fillLine() {
    if (m_eof) return false;
    // A prompt written with StdOut.Write must be visible before the runner waits for input.
    std::fflush(stdout);
    char* line = nullptr;
    size_t cap = 0;
    ssize_t n = ::getline(&line, &cap, m_in);
    if (n <= 0) {
        std::free(line);
        m_eof = true;
        return false;
    }
    if (m_pos >= kCompactAt) {
        m_buf.erase(0, m_pos);
        m_pos = 0;
    }
    if (m_buf.size() + static_cast<size_t>(n) > maxStringLength()) {
        std::free(line);
        throwError(ERR_OUT_OF_MEMORY);
    }
    // A whole line never splits a UTF-8 sequence, so each line decodes on its own.
    m_buf += fromUtf8(std::string_view(line, static_cast<size_t>(n)));
    std::free(line);
    return true;
}

void StdInStream::fillUntil(size_t available) {
    while (m_buf.size() - m_pos < available && fillLine()) {
    }
}

void StdInStream::consume(size_t count) {
    for (size_t i = m_pos; i < m_pos + count; ++i) {
        char16_t c = m_buf[i];
        bool crlf = c == u'\r' && i + 1 < m_buf.size() && m_buf[i + 1] == u'\n';
        if (c == u'\n' || (c == u'\r' && !crlf)) {
            ++m_line;
            m_column = 1;
        } else if (c != u'\r') {
            ++m_column;
        }
    }
    m_pos += count;
}

size_t StdInStream::lineBreak() {
    size_t from = m_pos;
    for (;;) {
        size_t p = m_buf.find_first_of(u"\r\n", from);
        // A CR at the very end may be the first half of CR LF: read on to know.
        if (p != String::npos && !(m_buf[p] == u'\r' && p + 1 == m_buf.size() && !m_eof)) return p;
        if (p == String::npos) from = m_buf.size();
        if (!fillLine()) return m_buf.find_first_of(u"\r\n", m_pos);
    }
}

String StdInStream::read(int32_t count) {
    if (count < 0) throwError(ERR_INVALID_CALL);
    fillUntil(static_cast<size_t>(count));
    if (m_pos >= m_buf.size()) throwError(ERR_INPUT_PAST_END);
    size_t n = std::min(static_cast<size_t>(count), m_buf.size() - m_pos);
    String out = m_buf.substr(m_pos, n);
    consume(n);
    return out;
}

String StdInStream::readLine() {
    size_t end = lineBreak();
    if (end == String::npos) end = m_buf.size();
    if (m_pos >= m_buf.size()) throwError(ERR_INPUT_PAST_END);
    String out = m_buf.substr(m_pos, end - m_pos);
    size_t next = end;
    if (next < m_buf.size())
        next += (m_buf[next] == u'\r' && next + 1 < m_buf.size() && m_buf[next + 1] == u'\n') ? 2 : 1;
    consume(next - m_pos);
    return out;
}

// Empty input reads as "" rather than an error, so `s = WScript.StdIn.ReadAll` works on an empty pipe.
String StdInStream::readAll() {
    while (fillLine()) {
    }
    String out = m_buf.substr(m_pos);
    consume(out.size());
    return out;
}

void StdInStream::skip(int32_t count) {
    if (count < 0) throwError(ERR_INVALID_CALL);
    fillUntil(static_cast<size_t>(count));
    if (m_pos >= m_buf.size() && count > 0) throwError(ERR_INPUT_PAST_END);
    consume(std::min(static_cast<size_t>(count), m_buf.size() - m_pos));
}

void StdInStream::skipLine() {
    readLine();
}

bool StdInStream::atEndOfStream() {
    fillUntil(1);
    return m_pos >= m_buf.size();
}

bool StdInStream::atEndOfLine() {
    fillUntil(1);
    return m_pos >= m_buf.size() || m_buf[m_pos] == u'\r' || m_buf[m_pos] == u'\n';
}

} // namespace qvbs
