// ImagingError: builds the message "<file>: <reason>" and maps categories to script error numbers.
#include "imaging/imagingerror.h"

#include <cerrno>

namespace qv::imaging {

namespace {
std::string composeMessage(const std::string& file, const std::string& reason) {
    return file.empty() ? reason : file + ": " + reason;
}
} // namespace

ImagingError::ImagingError(ErrorCategory category, std::string file, std::string reason)
    : std::runtime_error(composeMessage(file, reason)), m_category(category), m_file(std::move(file)),
      m_reason(std::move(reason)) {}

int vbErrorNumber(ErrorCategory category) {
    switch (category) {
    case ErrorCategory::FileNotFound: return 53;
    case ErrorCategory::PermissionDenied: return 70;
    case ErrorCategory::PathAccess: return 75;
    case ErrorCategory::PathNotFound: return 76;
    case ErrorCategory::DiskFull: return 61;
    case ErrorCategory::OutOfMemory: return 7;
    case ErrorCategory::InvalidFormat: return 321;
    case ErrorCategory::InvalidArgument: return 5;
    case ErrorCategory::Interrupted: return 5000;
    }
    return 5;
}

ErrorCategory categoryFromErrno(int err) {
    switch (err) {
    case ENOENT: return ErrorCategory::FileNotFound;
    case ENOTDIR: return ErrorCategory::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return ErrorCategory::PermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ErrorCategory::DiskFull;
    case ENOMEM: return ErrorCategory::OutOfMemory;
    default: return ErrorCategory::PathAccess;
    }
}

} // namespace qv::imaging
