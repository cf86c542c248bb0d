// Atomic file replacement: temporary file in the target's folder, flushed, then renamed over the target.
#include "atomicfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <random>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::support {

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path, int err) {
    throw AtomicWriteError(what + " " + path + ": " + std::strerror(err), err);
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
        if (n < 0) fail("cannot read the link", path, errno);
        target.resize(size_t(n));
        path = (!target.empty() && target.front() == '/') ? target : folderOf(path) + "/" + target;
    }
    fail("too many levels of links at", path, ELOOP);
}

// Creates a new file next to target whose name no other file has; returns its descriptor.
int createTemporary(const std::string& target, std::string& tempPath) {
    const auto slash = target.rfind('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::string prefix =
        (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + "." + base + ".tmp";
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = prefix + std::to_string(random() % 1000000000u);
        const int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) fail("cannot create a temporary file for", target, errno);
    }
    fail("cannot create a temporary file for", target, EEXIST);
}

void writeAll(int fd, const std::byte* data, size_t size, const std::string& target) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("cannot write", target, errno);
        }
        data += n;
        size -= size_t(n);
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
    if (nativePath.empty()) throw AtomicWriteError("cannot write a file without a name", ENOENT);
    const std::string target = resolveLinks(nativePath);

    struct stat old {};
    const bool hadOld = stat(target.c_str(), &old) == 0;
    if (hadOld && S_ISDIR(old.st_mode)) fail("cannot replace the folder", target, EISDIR);

    std::string tempPath;
    const int fd = createTemporary(target, tempPath);
    try {
        if (hadOld) {
            // Keep the old file's owner where allowed (only a privileged process may change it), then
            // its permission bits; a set-id bit is only kept when the owner could be kept too.
            const bool sameOwner = fchown(fd, old.st_uid, old.st_gid) == 0;
            const mode_t mode = old.st_mode & (sameOwner ? 07777 : 0777);
            if (fchmod(fd, mode) != 0) fail("cannot set the permissions of", target, errno);
        }
        writeAll(fd, data.data(), data.size(), target);
        if (fsync(fd) != 0) fail("cannot flush", target, errno);
    } catch (...) {
        close(fd);
        unlink(tempPath.c_str());
        throw;
    }
    if (close(fd) != 0) {
        const int err = errno;
        unlink(tempPath.c_str());
        fail("cannot close", target, err);
    }
    if (rename(tempPath.c_str(), target.c_str()) != 0) {
        const int err = errno;
        unlink(tempPath.c_str());
        fail("cannot replace", target, err);
    }
    // Make the rename itself durable (now, or once per folder at the end of a batch); a failure here
    // leaves a complete file, so it is not reported.
    {
        std::lock_guard lock(g_batchMutex);
        if (g_batches > 0) {
            g_pendingFolders.insert(folderOf(target));
            return;
        }
    }
    syncFolder(folderOf(target));
}

void writeFileAtomically(const std::string& nativePath, std::string_view data) {
    writeFileAtomically(nativePath, std::as_bytes(std::span<const char>(data.data(), data.size())));
}

void writeFileAtomically(const QString& nativePath, QByteArrayView data) {
    writeFileAtomically(QFile::encodeName(nativePath).toStdString(),
                        std::as_bytes(std::span<const char>(data.data(), size_t(data.size()))));
}

} // namespace qv::support
