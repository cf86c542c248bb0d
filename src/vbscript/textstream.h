// TextStream: a text file (or a console stream) opened for reading, writing or appending.
#pragma once

#include "binding.h"

#include <cstdio>
#include <string>

namespace vbs {

enum class IoMode : int { Reading = 1, Writing = 2, Appending = 8 };
// The Tristate "format" argument of OpenTextFile / OpenAsTextStream.
enum class TextFormat : int { Default = -2, Unicode = -1, Ascii = 0 };

// Reading loads and decodes the whole file at open (UTF-16 with a byte-order mark, or UTF-8, with
// bytes that are not UTF-8 read as Windows-1252); writing encodes as UTF-8, or as UTF-16LE with a
// byte-order mark for Unicode, and goes straight to the file. Errors: 54 "Bad file mode" for a read on
// a writing stream and the reverse, 62 "Input past end of file" for reading past the end.
class TextStream : public BoundObject {
public:
    // Opens `path` (native). Raises 53 when a file to read is missing and may not be created,
    // 76 when its folder is missing, 70 when access is refused.
    TextStream(const std::string& path, IoMode mode, bool create, TextFormat format);
    // A console stream (stdout or stderr) for writing; lines end in "\n" rather than CR LF.
    explicit TextStream(std::FILE* console);
    ~TextStream() override;

    String read(int32_t count);
    String readLine();
    String readAll();
    void skip(int32_t count);
    void skipLine();
    bool atEndOfStream() const;
    bool atEndOfLine() const;
    void write(const String& text);
    void writeLine(const String& text);
    void writeBlankLines(int32_t count);
    void close();

private:
    void declareMembers();
    void requireReading() const;
    void requireWriting() const;
    void advance(std::u16string_view consumed); // keeps Line and Column up to date
    size_t lineEnd() const;                     // position of the next line break (or the end)

    bool m_reading = false;
    bool m_closed = false;
    bool m_unicode = false;
    bool m_ownsFile = false;
    std::FILE* m_file = nullptr;
    std::u16string_view m_newline = u"\r\n";
    String m_text; // reading: the whole decoded file
    size_t m_pos = 0;
    int32_t m_line = 1;
    int32_t m_column = 1;
    // A console stream that is not a terminal (a pipe, a file) is flushed at every line, so what a
    // killed script printed is not lost.
    bool m_flushLines = false;
};

} // namespace vbs
