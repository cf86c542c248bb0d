// Imaging file access on the program's regular-file reader and atomic writer, with errors translated
// into ImagingError categories.
#include "imaging/fileio.h"

#include "imaging/imagingerror.h"

#include "files/atomicfile.h"
#include "files/regularfile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace qv::imaging {

int64_t maxImageFileBytes(int64_t pixelLimit, int64_t memoryBudget) {
    constexpr int64_t metadata = 64LL << 20;
    const int64_t pixels = pixelLimit > (INT64_MAX - metadata) / kBytesPerPixel
                               ? INT64_MAX
                               : pixelLimit * kBytesPerPixel + metadata;
    return std::min(pixels, memoryBudget);
}

std::vector<uint8_t> readImageFile(const std::string& path, int64_t maxBytes,
                                   const std::function<void(std::span<const uint8_t>)>& headerCheck) {
    try {
        files::RegularFile file(path);
        if (file.size() > maxBytes)
            throw ImagingError(ErrorCategory::InvalidFormat, path,
                               "the file is too large (" + std::to_string(file.size()) +
                                   " bytes; an image file may have at most " + std::to_string(maxBytes) +
                                   " bytes with the present pixel limit and memory budget)");
        std::vector<uint8_t> bytes;
        if (headerCheck && file.size() > int64_t(kHeaderPrefixBytes)) {
            file.readInto(bytes, kHeaderPrefixBytes);
            headerCheck(bytes);
        }
        bytes.reserve(size_t(file.size()));
        file.readRest(bytes);
        return bytes;
    } catch (const files::FileReadError& e) {
        const int err = e.errorNumber();
        ErrorCategory cat =
            err == EISDIR || err == ENODEV ? ErrorCategory::PathAccess : categoryFromErrno(err);
        if (err == ENOENT) {
            namespace fs = std::filesystem;
            const fs::path parent = fs::path(path).parent_path();
            std::error_code ec;
            if (!parent.empty() && !fs::is_directory(parent, ec)) cat = ErrorCategory::PathNotFound;
        }
        throw ImagingError(cat, path, e.reason());
    } catch (const std::bad_alloc&) {
        throw ImagingError(ErrorCategory::OutOfMemory, path, "not enough memory to read the file");
    }
}

void writeFileReplacing(const std::string& path, std::span<const uint8_t> bytes) {
    try {
        files::writeFileAtomically(path, std::as_bytes(bytes));
    } catch (const files::AtomicWriteError& e) {
        const int err = e.errorNumber();
        // Writing never needs the target itself to exist, so "no such file" means a missing folder.
        const ErrorCategory category = err == ENOENT               ? ErrorCategory::PathNotFound
                                       : err == ENODEV || err == 0 ? ErrorCategory::PathAccess
                                                                   : categoryFromErrno(err);
        throw ImagingError(category, path, e.reason());
    }
}

} // namespace qv::imaging
