// ImagingError: the one error type of the imaging engine, naming the file, the reason and a category.
#pragma once

#include <stdexcept>
#include <string>

namespace qv::imaging {

// What kind of failure an error is; each kind has the run-time error number a script sees.
enum class ErrorCategory {
    FileNotFound,     // 53
    PermissionDenied, // 70
    PathAccess,       // 75
    PathNotFound,     // 76
    DiskFull,         // 61
    OutOfMemory,      // 7
    InvalidFormat,    // 321: corrupt, truncated, unsupported or oversized image
    InvalidArgument,  // 5: an argument or state the operation refuses
    Interrupted,      // 5000: the run was interrupted while the operation ran (not trappable)
};

// The script-visible error number of a category (VBScript's own numbers).
int vbErrorNumber(ErrorCategory category);

// Maps an errno value from a failed file operation to a category.
ErrorCategory categoryFromErrno(int err);

class ImagingError : public std::runtime_error {
public:
    // file may be empty when the failure concerns no file (a bad argument to an operation).
    ImagingError(ErrorCategory category, std::string file, std::string reason);

    ErrorCategory category() const { return m_category; }
    int vbNumber() const { return vbErrorNumber(m_category); }
    const std::string& file() const { return m_file; }
    const std::string& reason() const { return m_reason; }

private:
    ErrorCategory m_category;
    std::string m_file;
    std::string m_reason;
};

} // namespace qv::imaging
