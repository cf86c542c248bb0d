// Atomic file replacement: an unnamed (or short-named) temporary in the target's folder, flushed, then
// renamed over the target; targets that are not regular files or are write-protected are refused.
#include "files/atomicfile.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>
#include <random>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::files {

namespace {

[[noreturn]] void fail(const std::string& path, const std::string& reason, int err) {
    throw AtomicWriteError(path, reason, err);
}

[[noreturn]] void failErrno(const std::string& path, const std::string& what, int err) {
    fail(path, what + " (" + std::strerror(err) + ")", err);
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Follows symbolic links so that the file they point to is replaced rather than the link itself.
std::string resolveLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string target(size_t(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n < 0) failErrno(path, "cannot read the link", errno);
        target.resize(size_t(n));
        path = (!target.empty() && target.front() == '/') ? target : folderOf(path) + "/" + target;
    }
    fail(path, "too many levels of links", ELOOP);
}

// The write-permission class that applies to this process, judged as for an ordinary user; see the
// header for why a privileged process is refused a file without any write bit.
bool mayReplace(const std::string& target, const struct stat& st) {
    if ((st.st_mode & 0222) == 0) return false;
    return faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0 || errno != EACCES;
}

// ".qv3-<pid>-<8 hex digits>.tmp": short whatever the target's name, and it says whose it is.
std::string temporaryName(const std::string& folder) {
    static std::mt19937_64 random{std::random_device{}()};
    static std::mutex mutex;
    uint64_t r;
    {
        std::lock_guard lock(mutex);
        r = random();
    }
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", unsigned(r & 0xffffffffu));
    return folder + "/" + std::string(kTemporaryPrefix) + std::to_string(getpid()) + "-" + hex + ".tmp";
}

// The process id in a temporary's name, or 0 when the name is not one of ours.
pid_t ownerOfTemporary(std::string_view name) {
    if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(".tmp")) return 0;
    name.remove_prefix(kTemporaryPrefix.size());
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (ec != std::errc() || end == name.data() || *end != '-') return 0;
    return pid;
}

// Removes named temporaries left in folder by processes of this user that are no longer running
// (killed while writing). Each folder is looked at once per process: a batch saving many photos into
// one folder reads its listing once.
void sweepStaleTemporaries(const std::string& folder) {
    static std::mutex mutex;
    static std::set<std::string> swept;
    {
        std::lock_guard lock(mutex);
        if (!swept.insert(folder).second) return;
    }
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        const pid_t pid = ownerOfTemporary(entry->d_name);
        if (pid <= 0 || pid == getpid()) continue;
        if (kill(pid, 0) == 0 || errno != ESRCH) continue; // running (or not ours to ask about)
        struct stat st {};
        const std::string path = folder + "/" + entry->d_name;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
            unlink(path.c_str());
    }
    closedir(dir);
}

void writeAll(int fd, const std::byte* data, size_t size, const std::string& target) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            failErrno(target, "cannot write the file", errno);
        }
        data += n;
        size -= size_t(n);
    }
}

// Gives the new file the old one's owner (where allowed; only a privileged process may change it) and
// permission bits; a set-id bit is only kept when the owner could be kept too. Then writes and flushes.
void fillTemporary(int fd, const std::string& target, const struct stat* old,
                   std::span<const std::byte> data) {
    if (old) {
        const bool sameOwner = fchown(fd, old->st_uid, old->st_gid) == 0;
        const mode_t mode = old->st_mode & (sameOwner ? 07777 : 0777);
        if (fchmod(fd, mode) != 0) failErrno(target, "cannot set the permissions", errno);
    }
    writeAll(fd, data.data(), data.size(), target);
    if (fsync(fd) != 0) failErrno(target, "cannot flush the file", errno);
}

// Writes the data to an unnamed file in folder and links it in under a temporary name once complete.
// Returns false when the file system offers no unnamed files (the caller then uses a named one).
bool writeUnnamed(const std::string& folder, const std::string& target, const struct stat* old,
                  std::span<const std::byte> data, std::string& tempPath) {
#ifdef O_TMPFILE
    const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int err = errno;
        if (err == EOPNOTSUPP || err == EISDIR || err == EINVAL) return false;
        failErrno(target, "cannot create a temporary file", err);
    }
    try {
        fillTemporary(fd, target, old, data);
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        for (int attempt = 0;; ++attempt) {
            tempPath = temporaryName(folder);
            if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, tempPath.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
            if (errno == EEXIST && attempt < 100) continue;
            // Without /proc the unnamed file cannot be named: write a named one instead.
            close(fd);
            tempPath.clear();
            return false;
        }
    } catch (...) {
        close(fd);
        throw;
    }
    if (close(fd) != 0) {
        const int err = errno;
        unlink(tempPath.c_str());
        failErrno(target, "cannot close the file", err);
    }
    return true;
#else
    (void)folder, (void)target, (void)old, (void)data, (void)tempPath;
    return false;
#endif
}

void writeNamed(const std::string& folder, const std::string& target, const struct stat* old,
                std::span<const std::byte> data, std::string& tempPath) {
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempPath = temporaryName(folder);
        fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) failErrno(target, "cannot create a temporary file", errno);
    }
    if (fd < 0) fail(target, "cannot create a temporary file", EEXIST);
    try {
        fillTemporary(fd, target, old, data);
    } catch (...) {
        close(fd);
        unlink(tempPath.c_str());
        throw;
    }
    if (close(fd) != 0) {
        const int err = errno;
        unlink(tempPath.c_str());
        failErrno(target, "cannot close the file", err);
    }
}

void syncFolder(const std::string& folder) {
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

// The folders whose renames wait for the end of the running batches.
std::mutex g_batchMutex;
int g_batches = 0;
std::set<std::string> g_pendingFolders;

} // namespace

FolderSyncBatch::FolderSyncBatch() {
    std::lock_guard lock(g_batchMutex);
    ++g_batches;
}

FolderSyncBatch::~FolderSyncBatch() {
    std::set<std::string> folders;
    {
        std::lock_guard lock(g_batchMutex);
        if (--g_batches > 0) return;
        folders.swap(g_pendingFolders);
    }
    for (const auto& folder : folders)
        syncFolder(folder);
}

void writeFileAtomically(const std::string& nativePath, std::span<const std::byte> data) {
    if (nativePath.empty()) fail("", "cannot write a file without a name", ENOENT);
    const std::string target = resolveLinks(nativePath);

    struct stat old {};
    const bool hadOld = stat(target.c_str(), &old) == 0;
    if (hadOld) {
        if (S_ISDIR(old.st_mode)) fail(target, "is a folder; it was left alone", EISDIR);
        if (!S_ISREG(old.st_mode))
            fail(target, "is a device, FIFO or socket, not a regular file; it was left alone", ENODEV);
        if (!mayReplace(target, old)) fail(target, "the file is write-protected; it was left alone", EACCES);
    }

    const std::string folder = folderOf(target);
    sweepStaleTemporaries(folder);
    std::string tempPath;
    if (!writeUnnamed(folder, target, hadOld ? &old : nullptr, data, tempPath))
        writeNamed(folder, target, hadOld ? &old : nullptr, data, tempPath);
    if (rename(tempPath.c_str(), target.c_str()) != 0) {
        const int err = errno;
        unlink(tempPath.c_str());
        failErrno(target, "cannot replace the file", err);
    }
    // Make the rename itself durable (now, or once per folder at the end of a batch); a failure here
    // leaves a complete file, so it is not reported.
    {
        std::lock_guard lock(g_batchMutex);
        if (g_batches > 0) {
            g_pendingFolders.insert(folder);
            return;
        }
    }
    syncFolder(folder);
}

void writeFileAtomically(const std::string& nativePath, std::string_view data) {
    writeFileAtomically(nativePath, std::as_bytes(std::span<const char>(data.data(), data.size())));
}

} // namespace qv::files
