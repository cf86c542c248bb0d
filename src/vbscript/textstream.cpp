// TextStream: decoding at open, line and column tracking, encoded writes, the script members.
#include "textstream.h"

#include "errors.h"

#include <cerrno>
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

} // namespace

TextStream::TextStream(const std::string& path, IoMode mode, bool create, TextFormat format)
    : BoundObject(u"TextStream"), m_reading(mode == IoMode::Reading),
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
    declareMembers();
}

TextStream::TextStream(std::FILE* console)
    : BoundObject(u"TextStream"), m_file(console), m_newline(u"\n"), m_flushLines(!isatty(fileno(console))) {
    declareMembers();
}

TextStream::~TextStream() {
    if (m_ownsFile && m_file) std::fclose(m_file);
}

void TextStream::declareMembers() {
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
    method(u"Write", {byVal(ParamType::String)}, none([this](BoundCall& c) { write(c.string(0)); }));
    method(u"WriteLine", {optional(ParamType::String, Variant::fromString(String()))},
           none([this](BoundCall& c) { writeLine(c.string(0)); }));
    method(u"WriteBlankLines", {byVal(ParamType::Long)},
           none([this](BoundCall& c) { writeBlankLines(c.longValue(0)); }));
    method(u"Close", {}, none([this](BoundCall&) { close(); }));
    property(u"AtEndOfStream", ParamType::Boolean,
             [this](BoundCall&) { return Variant::fromBool(atEndOfStream()); });
    property(u"AtEndOfLine", ParamType::Boolean,
             [this](BoundCall&) { return Variant::fromBool(atEndOfLine()); });
    property(u"Line", ParamType::Long, [this](BoundCall&) { return Variant::fromInt32(m_line); });
    property(u"Column", ParamType::Long, [this](BoundCall&) { return Variant::fromInt32(m_column); });
}

void TextStream::requireReading() const {
    if (m_closed || !m_reading) throwError(ERR_BAD_FILE_MODE);
}

void TextStream::requireWriting() const {
    if (m_closed || m_reading) throwError(ERR_BAD_FILE_MODE);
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

size_t TextStream::lineEnd() const {
    size_t p = m_text.find_first_of(u"\r\n", m_pos);
    return p == String::npos ? m_text.size() : p;
}

String TextStream::read(int32_t count) {
    requireReading();
    if (count < 0) throwError(ERR_INVALID_CALL);
    if (m_pos >= m_text.size()) throwError(ERR_INPUT_PAST_END);
    String out = m_text.substr(m_pos, static_cast<size_t>(count));
    m_pos += out.size();
    advance(out);
    return out;
}

String TextStream::readLine() {
    requireReading();
    if (m_pos >= m_text.size()) throwError(ERR_INPUT_PAST_END);
    size_t end = lineEnd();
    String out = m_text.substr(m_pos, end - m_pos);
    size_t next = end;
    if (next < m_text.size())
        next += (m_text[next] == u'\r' && next + 1 < m_text.size() && m_text[next + 1] == u'\n') ? 2 : 1;
    advance(std::u16string_view(m_text).substr(m_pos, next - m_pos));
    m_pos = next;
    return out;
}

String TextStream::readAll() {
    requireReading();
    if (m_pos >= m_text.size()) throwError(ERR_INPUT_PAST_END);
    String out = m_text.substr(m_pos);
    advance(out);
    m_pos = m_text.size();
    return out;
}

void TextStream::skip(int32_t count) {
    requireReading();
    if (count < 0) throwError(ERR_INVALID_CALL);
    if (m_pos >= m_text.size() && count > 0) throwError(ERR_INPUT_PAST_END);
    size_t n = std::min(static_cast<size_t>(count), m_text.size() - m_pos);
    advance(std::u16string_view(m_text).substr(m_pos, n));
    m_pos += n;
}

void TextStream::skipLine() {
    readLine();
}

bool TextStream::atEndOfStream() const {
    requireReading();
    return m_pos >= m_text.size();
}

bool TextStream::atEndOfLine() const {
    requireReading();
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
    if (m_closed) return;
    m_closed = true;
    if (m_ownsFile && m_file) {
        int rc = std::fclose(m_file);
        m_file = nullptr;
        if (rc != 0) throwErrno(errno, false);
    }
    m_text.clear();
}

} // namespace vbs
