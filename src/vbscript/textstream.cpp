// TextStream: decoding at open, console input read on demand, line and column tracking, encoded
// writes, the member table.
#include "vbscript/textstream.h"

#include "vbscript/errors.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace vbs {

namespace {

[[noreturn]] void throwErrno(int err, bool missingMeansFile) {
    switch (err) {
    case ENOENT: throwError(missingMeansFile ? ERR_FILE_NOT_FOUND : ERR_PATH_NOT_FOUND);
    case ENOTDIR: throwError(ERR_PATH_NOT_FOUND);
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: throwError(ERR_PERMISSION_DENIED);
    case ENOSPC: throwError(ERR_DISK_FULL);
    case ENOMEM: throwError(ERR_OUT_OF_MEMORY);
    default: throwError(ERR_IO);
    }
}

String decode(const std::string& bytes, bool unicode) {
    bool utf16 = unicode;
    size_t start = 0;
    if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) {
        utf16 = true;
        start = 2;
    } else if (!unicode && bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        start = 3;
    }
    if (!utf16) return fromUtf8(std::string_view(bytes).substr(start));
    String out;
    out.reserve((bytes.size() - start) / 2);
    for (size_t i = start; i + 1 < bytes.size(); i += 2)
        out.push_back(static_cast<char16_t>(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
    return out;
}

// Consumed console input is dropped from the buffer once this much has piled up, so a long pipe
// read line by line keeps a bounded buffer.
constexpr size_t kCompactAt = 64 * 1024;

Variant none() {
    return Variant();
}

} // namespace

const MemberTable& TextStream::table() {
    using enum MemberKind;
    using Ts = TextStream;
    static const MemberTable members(
        nullptr,
        std::vector<Member<Ts>>{
            {u"Read",
             Method,
             {byVal(ParamType::Long, u"Characters")},
             [](Ts& t, BoundCall& c) { return Variant::fromString(t.read(c.longValue(0))); }},
            {u"ReadLine", Method, {}, [](Ts& t, BoundCall&) { return Variant::fromString(t.readLine()); }},
            {u"ReadAll", Method, {}, [](Ts& t, BoundCall&) { return Variant::fromString(t.readAll()); }},
            {u"Skip",
             Method,
             {byVal(ParamType::Long, u"Characters")},
             [](Ts& t, BoundCall& c) { return t.skip(c.longValue(0)), none(); }},
            {u"SkipLine", Method, {}, [](Ts& t, BoundCall&) { return t.skipLine(), none(); }},
            {u"Write",
             Method,
             {byVal(ParamType::String, u"Text")},
             [](Ts& t, BoundCall& c) { return t.write(c.string(0)), none(); }},
            {u"WriteLine",
             Method,
             {optional(ParamType::String, Variant::fromString(String()), u"Text")},
             [](Ts& t, BoundCall& c) { return t.writeLine(c.string(0)), none(); }},
            {u"WriteBlankLines",
             Method,
             {byVal(ParamType::Long, u"Lines")},
             [](Ts& t, BoundCall& c) { return t.writeBlankLines(c.longValue(0)), none(); }},
            {u"Close", Method, {}, [](Ts& t, BoundCall&) { return t.close(), none(); }},
            {u"AtEndOfStream",
             Get,
             {},
             [](Ts& t, BoundCall&) { return Variant::fromBool(t.atEndOfStream()); },
             ParamType::Boolean},
            {u"AtEndOfLine",
             Get,
             {},
             [](Ts& t, BoundCall&) { return Variant::fromBool(t.atEndOfLine()); },
             ParamType::Boolean},
            {u"Line",
             Get,
             {},
             [](Ts& t, BoundCall&) { return Variant::fromInt32(t.m_line); },
             ParamType::Long},
            {u"Column",
             Get,
             {},
             [](Ts& t, BoundCall&) { return Variant::fromInt32(t.m_column); },
             ParamType::Long},
        });
    return members;
}

TextStream::TextStream(const std::string& path, IoMode mode, bool create, TextFormat format)
    : BoundObject(u"TextStream", table()), m_reading(mode == IoMode::Reading),
      m_unicode(format == TextFormat::Unicode), m_ownsFile(true) {
    namespace fs = std::filesystem;
    std::error_code ec;
    bool exists = fs::exists(path, ec);
    if (fs::is_directory(path, ec)) throwError(ERR_PERMISSION_DENIED);
    if (m_reading) {
        if (!exists) {
            if (!create) throwError(ERR_FILE_NOT_FOUND);
            std::FILE* f = std::fopen(path.c_str(), "wb");
            if (!f) throwErrno(errno, false);
            std::fclose(f);
        }
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) throwErrno(errno, true);
        std::string bytes;
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
            if (bytes.size() + n > maxStringLength()) {
                std::fclose(f);
                throwError(ERR_OUT_OF_MEMORY);
            }
            bytes.append(buf, n);
        }
        std::fclose(f);
        m_text = decode(bytes, m_unicode);
    } else {
        if (!exists && !create) throwError(ERR_FILE_NOT_FOUND);
        bool append = mode == IoMode::Appending;
        m_file = std::fopen(path.c_str(), append ? "ab" : "wb");
        if (!m_file) throwErrno(errno, false);
        bool empty = !append || std::ftell(m_file) == 0;
        if (append && empty) {
            std::fseek(m_file, 0, SEEK_END);
            empty = std::ftell(m_file) == 0;
        }
        if (m_unicode && empty) std::fwrite("\xFF\xFE", 1, 2, m_file);
    }
}

TextStream::TextStream(std::FILE* console)
    : BoundObject(u"TextStream", table()), m_file(console), m_newline(u"\n"),
      m_flushLines(!isatty(fileno(console))) {}

TextStream::TextStream() : BoundObject(u"TextStream", table()), m_reading(true) {}

Object TextStream::consoleInput(std::FILE* in) {
    auto* stream = new TextStream();
    stream->m_input = in;
    return Object(stream);
}

TextStream::~TextStream() {
    if (m_ownsFile && m_file) std::fclose(m_file);
}

void TextStream::requireReading() const {
    if (m_closed || !m_reading) throwError(ERR_BAD_FILE_MODE);
}

void TextStream::requireWriting() const {
    if (m_closed || m_reading) throwError(ERR_BAD_FILE_MODE);
}

bool TextStream::fillLine() {
    if (!m_input || m_inputEnded) return false;
    // A prompt written with StdOut.Write must be visible before the runner waits for input.
    std::fflush(stdout);
    char* line = nullptr;
    size_t cap = 0;
    ssize_t n = ::getline(&line, &cap, m_input);
    if (n <= 0) {
        std::free(line);
        m_inputEnded = true;
        return false;
    }
    if (m_pos >= kCompactAt) {
        m_text.erase(0, m_pos);
        m_pos = 0;
    }
    if (m_text.size() + static_cast<size_t>(n) > maxStringLength()) {
        std::free(line);
        throwError(ERR_OUT_OF_MEMORY);
    }
    // A whole line never splits a UTF-8 sequence, so each line decodes on its own.
    m_text += fromUtf8(std::string_view(line, static_cast<size_t>(n)));
    std::free(line);
    return true;
}

void TextStream::fillUntil(size_t available) {
    while (m_text.size() - m_pos < available && fillLine()) {
    }
}

size_t TextStream::lineBreak() {
    size_t from = m_pos;
    for (;;) {
        size_t p = m_text.find_first_of(u"\r\n", from);
        // A CR at the very end may be the first half of CR LF: read on to know.
        if (p != String::npos && !(m_text[p] == u'\r' && p + 1 == m_text.size() && m_input && !m_inputEnded))
            return p;
        if (p == String::npos) from = m_text.size();
        if (!fillLine()) return m_text.find_first_of(u"\r\n", m_pos);
    }
}

void TextStream::consume(size_t count) {
    advance(std::u16string_view(m_text).substr(m_pos, count));
    m_pos += count;
}

void TextStream::advance(std::u16string_view consumed) {
    for (size_t i = 0; i < consumed.size(); ++i) {
        char16_t c = consumed[i];
        // CR LF is one line break; a lone CR or LF is one too.
        if (c == u'\n' || (c == u'\r' && (i + 1 >= consumed.size() || consumed[i + 1] != u'\n'))) {
            ++m_line;
            m_column = 1;
        } else if (c != u'\r') {
            ++m_column;
        }
    }
}

String TextStream::read(int32_t count) {
    requireReading();
    if (count < 0) throwError(ERR_INVALID_CALL);
    fillUntil(static_cast<size_t>(count));
    if (m_pos >= m_text.size()) throwError(ERR_INPUT_PAST_END);
    String out = m_text.substr(m_pos, static_cast<size_t>(count));
    consume(out.size());
    return out;
}

String TextStream::readLine() {
    requireReading();
    size_t end = lineBreak();
    if (end == String::npos) end = m_text.size();
    if (m_pos >= m_text.size()) throwError(ERR_INPUT_PAST_END);
    String out = m_text.substr(m_pos, end - m_pos);
    size_t next = end;
    if (next < m_text.size())
        next += (m_text[next] == u'\r' && next + 1 < m_text.size() && m_text[next + 1] == u'\n') ? 2 : 1;
    consume(next - m_pos);
    return out;
}

// Console input that has ended reads as "" rather than an error, so `s = WScript.StdIn.ReadAll`
// works on an empty pipe.
String TextStream::readAll() {
    requireReading();
    while (fillLine()) {
    }
    if (m_pos >= m_text.size() && !m_input) throwError(ERR_INPUT_PAST_END);
    String out = m_text.substr(m_pos);
    consume(out.size());
    return out;
}

void TextStream::skip(int32_t count) {
    requireReading();
    if (count < 0) throwError(ERR_INVALID_CALL);
    fillUntil(static_cast<size_t>(count));
    if (m_pos >= m_text.size() && count > 0) throwError(ERR_INPUT_PAST_END);
    consume(std::min(static_cast<size_t>(count), m_text.size() - m_pos));
}

void TextStream::skipLine() {
    readLine();
}

bool TextStream::atEndOfStream() {
    requireReading();
    fillUntil(1);
    return m_pos >= m_text.size();
}

bool TextStream::atEndOfLine() {
    requireReading();
    fillUntil(1);
    return m_pos >= m_text.size() || m_text[m_pos] == u'\r' || m_text[m_pos] == u'\n';
}

void TextStream::write(const String& text) {
    requireWriting();
    std::string bytes;
    if (m_unicode) {
        bytes.reserve(text.size() * 2);
        for (char16_t c : text) {
            bytes.push_back(static_cast<char>(c & 0xFF));
            bytes.push_back(static_cast<char>(c >> 8));
        }
    } else {
        bytes = toUtf8(text);
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) throwErrno(errno, false);
    if (m_flushLines && text.find(u'\n') != String::npos) std::fflush(m_file);
    advance(text);
}

void TextStream::writeLine(const String& text) {
    write(text + String(m_newline));
}

void TextStream::writeBlankLines(int32_t count) {
    requireWriting();
    if (count < 0) throwError(ERR_INVALID_CALL);
    String lines;
    for (int32_t i = 0; i < count; ++i)
        lines += m_newline;
    write(lines);
}

void TextStream::close() {
    if (m_closed || m_input) return;
    m_closed = true;
    if (m_ownsFile && m_file) {
        int rc = std::fclose(m_file);
        m_file = nullptr;
        if (rc != 0) throwErrno(errno, false);
    }
    m_text.clear();
}

} // namespace vbs
