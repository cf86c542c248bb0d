// TextStream: a text file (or a console stream) opened for reading, writing or appending.
#pragma once

#include "vbscript/binding.h"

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
//
// Console input (consoleInput) is read one line at a time when a member needs it, so a script can
// prompt and read interactively; ReadAll of an exhausted console reads "" and Close leaves it open.
class TextStream : public BoundObject {
public:
    // Opens `path` (native). Raises 53 when a file to read is missing and may not be created,
    // 76 when its folder is missing, 70 when access is refused.
    TextStream(const std::string& path, IoMode mode, bool create, TextFormat format);
    // A console stream (stdout or stderr) for writing; lines end in "\n" rather than CR LF.
    explicit TextStream(std::FILE* console);
    ~TextStream() override;

    // A console stream (stdin) for reading, as described above.
    static Object consoleInput(std::FILE* in);

    String read(int32_t count);
    String readLine();
    String readAll();
    void skip(int32_t count);
    void skipLine();
    bool atEndOfStream();
    bool atEndOfLine();
    void write(const String& text);
    void writeLine(const String& text);
    void writeBlankLines(int32_t count);
    void close();

private:
    TextStream(); // console input
    static const MemberTable& table();

    void requireReading() const;
    void requireWriting() const;
    bool fillLine();                  // console input: appends one more line; false at its end
    void fillUntil(size_t available); // console input: reads until that much is unread, or the end
    size_t lineBreak();               // the next line break, reading on as needed (npos: none)
    void consume(size_t count);       // moves on, keeping Line and Column up to date
    void advance(std::u16string_view consumed);

    bool m_reading = false;
    bool m_closed = false;
    bool m_unicode = false;
    bool m_ownsFile = false;
    std::FILE* m_file = nullptr;
    std::FILE* m_input = nullptr; // console input, read on demand
    bool m_inputEnded = false;
    std::u16string_view m_newline = u"\r\n";
    String m_text; // reading: the decoded text read so far (a file's whole text)
    size_t m_pos = 0;
    int32_t m_line = 1;
    int32_t m_column = 1;
    // A console stream that is not a terminal (a pipe, a file) is flushed at every line, so what a
    // killed script printed is not lost.
    bool m_flushLines = false;
};

} // namespace vbs
