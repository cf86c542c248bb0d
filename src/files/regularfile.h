// Reading files that must be regular files: a device, FIFO or socket is refused before any read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::files {

// Thrown when a file cannot be opened or read; what() is "<path>: <reason>".
class FileReadError : public std::runtime_error {
public:
    FileReadError(const std::string& path, const std::string& reason, int errorNumber)
        : std::runtime_error(path + ": " + reason), m_reason(reason), m_errorNumber(errorNumber) {}
    const std::string& reason() const { return m_reason; }
    // The errno value of the failing call; EISDIR for a folder, ENODEV for a device, FIFO or socket.
    int errorNumber() const { return m_errorNumber; }

private:
    std::string m_reason;
    int m_errorNumber;
};

// An open regular file (links followed). The file is opened without blocking, so naming a FIFO that
// no one writes, or a terminal, returns at once with the refusal instead of waiting; /dev/zero and
// the like are refused before a byte is read, so they cannot grow the reader without bound.
class RegularFile {
public:
    explicit RegularFile(const std::string& nativePath); // throws FileReadError
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // The size when opened.
    int64_t size() const { return m_size; }
    // Appends up to count bytes from the current position to into (fewer at the end of the file);
    // returns the number appended. Throws FileReadError.
    size_t readInto(std::vector<uint8_t>& into, size_t count);
    // Appends everything from the current position to the end, as the size was when opened (a file
    // that grows meanwhile is read only that far). Throws FileReadError.
    void readRest(std::vector<uint8_t>& into);

private:
    std::string m_path;
    int m_fd = -1;
    int64_t m_size = 0;
    int64_t m_position = 0;
};

} // namespace qv::files
