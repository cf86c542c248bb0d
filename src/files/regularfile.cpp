// RegularFile: non-blocking open, a regular-file check on the descriptor, then bounded reads.
#include "files/regularfile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::files {

RegularFile::RegularFile(const std::string& nativePath) : m_path(nativePath) {
    // O_NONBLOCK keeps open() from waiting for a FIFO's writer or a device; O_NOCTTY keeps a terminal
    // from becoming ours. The check is made on the descriptor, so the file cannot be swapped between.
    m_fd = ::open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0) {
        const int err = errno;
        throw FileReadError(nativePath, std::strerror(err), err);
    }
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        const int err = errno;
        ::close(m_fd);
        throw FileReadError(nativePath, std::strerror(err), err);
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(m_fd);
        throw FileReadError(nativePath, "is a folder, not a file", EISDIR);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(m_fd);
        throw FileReadError(nativePath, "is a device, FIFO or socket, not a regular file", ENODEV);
    }
    // Regular files never block; clear the flag so that reads behave as usual on every file system.
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    m_size = int64_t(st.st_size);
}

RegularFile::~RegularFile() {
    if (m_fd >= 0) ::close(m_fd);
}

size_t RegularFile::readInto(std::vector<uint8_t>& into, size_t count) {
    const size_t start = into.size();
    into.resize(start + count);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(m_fd, into.data() + start + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            into.resize(start + done);
            throw FileReadError(m_path, std::strerror(err), err);
        }
        if (n == 0) break;
        done += size_t(n);
    }
    into.resize(start + done);
    m_position += int64_t(done);
    return done;
}

void RegularFile::readRest(std::vector<uint8_t>& into) {
    if (m_position < m_size) readInto(into, size_t(m_size - m_position));
}

} // namespace qv::files
