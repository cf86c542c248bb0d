// Atomic replacement of a file's contents: the one routine through which the program overwrites files.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qv::support {

// Thrown when a file could not be written; the old file is unchanged and no temporary file is left.
class AtomicWriteError : public std::runtime_error {
public:
    AtomicWriteError(const std::string& message, int errorNumber)
        : std::runtime_error(message), m_errorNumber(errorNumber) {}
    // The errno value of the failing call (0 when none applies).
    int errorNumber() const { return m_errorNumber; }

private:
    int m_errorNumber;
};

// Writes data to nativePath so that the file holds either its old contents or all of data, never a
// part: the bytes go to an exclusively created temporary file in the same folder, which gets the old
// file's permissions (and owner, where allowed), is flushed to disk and renamed over the target. A
// symbolic link is followed and its target replaced, so the link stays a link. A new file gets the
// usual permissions (0666 less the umask). A file with several hard links becomes a file of its own
// (the other names keep the old contents), as with any replace by rename. Throws AtomicWriteError on
// failure.
void writeFileAtomically(const std::string& nativePath, std::span<const std::byte> data);

// While one of these exists (on any thread), writeFileAtomically makes each rename durable once per
// folder instead of once per file: the folders written to are flushed when the last batch ends. Each
// file's contents are still flushed before its rename, so a file holds its old or its new contents at
// any moment; only the rename of a file written during the batch may reach the disk as late as the
// batch's end. A script run keeps one for its whole length.
class FolderSyncBatch {
public:
    FolderSyncBatch();
    ~FolderSyncBatch();
    FolderSyncBatch(const FolderSyncBatch&) = delete;
    FolderSyncBatch& operator=(const FolderSyncBatch&) = delete;
};
void writeFileAtomically(const std::string& nativePath, std::string_view data);
void writeFileAtomically(const QString& nativePath, QByteArrayView data);

} // namespace qv::support
