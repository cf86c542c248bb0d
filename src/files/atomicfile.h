// Atomic replacement of a file's contents: the one routine through which the program overwrites files.
#pragma once

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qv::files {

// Thrown when a file could not be written; the old file is unchanged and no temporary file is left.
class AtomicWriteError : public std::runtime_error {
public:
    // what() is "<path>: <reason>".
    AtomicWriteError(const std::string& path, const std::string& reason, int errorNumber)
        : std::runtime_error(path.empty() ? reason : path + ": " + reason), m_reason(reason),
          m_errorNumber(errorNumber) {}
    // Why the file was not written, without the path.
    const std::string& reason() const { return m_reason; }
    // The errno value of the failing call, or of the rule that refused the target (EISDIR for a
    // folder, ENODEV for a device, FIFO or socket, EACCES for a write-protected file).
    int errorNumber() const { return m_errorNumber; }

private:
    std::string m_reason;
    int m_errorNumber;
};

// Writes data to nativePath so that the file holds either its old contents or all of data, never a
// part, and so that a process killed at any moment leaves no partial file behind:
// - A symbolic link is followed and its target replaced, so the link stays a link.
// - An existing target must be a regular file: a folder, device, FIFO or socket is refused and left
//   alone (renaming over it would replace, say, /dev/null with a regular file).
// - An existing target the user may not write is refused, as an editor refuses to save over it: the
//   write-permission class that applies to the process (owner, group or others) must allow writing,
//   and a file without any write bit is refused even to a privileged user, whom the bits do not bind.
// - On Linux the bytes go to an unnamed file (O_TMPFILE) in the target's folder, which is given a
//   name only once complete and flushed, and is then renamed over the target. Where unnamed files
//   are not available, a named temporary ".qv3-<pid>-<random>.tmp" is used; temporaries of processes
//   that are no longer running are removed by the next save into that folder. Temporary names are
//   short, so a target whose name is near the length limit can be saved.
// - The new file gets the old file's permissions (and owner, where allowed); a new file gets the
//   usual permissions (0666 less the umask). A file with several hard links becomes a file of its own
//   (the other names keep the old contents), as with any replace by rename.
// Throws AtomicWriteError on failure.
void writeFileAtomically(const std::string& nativePath, std::span<const std::byte> data);
void writeFileAtomically(const std::string& nativePath, std::string_view data);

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

// The name prefix of the named temporary files, so that sweeps and tests recognise them.
inline constexpr std::string_view kTemporaryPrefix = ".qv3-";

} // namespace qv::files
