// Per-process temporary folder of GraphicsMagick with a sweep of dead processes' folders, and the
// per-user cache folder of the imaging engine.
#include "imaging/magicktemp.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::imaging {

namespace {

namespace fs = std::filesystem;

fs::path& processFolder() {
    static fs::path folder;
    return folder;
}
pid_t g_owner = 0;

// A child made by fork() that exits normally runs the parent's exit handlers: only the process the
// folder belongs to removes it.
void removeProcessFolder() {
    std::error_code ec;
    if (!processFolder().empty() && ::getpid() == g_owner) fs::remove_all(processFolder(), ec);
}

// A folder that only this user can reach: made with mode 0700, and refused when it is a link or
// someone else's (another user could otherwise read or plant files in it).
bool privateFolder(const fs::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 0077) == 0;
}

void sweepDeadProcesses(const fs::path& base) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(base, ec)) {
        const std::string name = entry.path().filename().string();
        pid_t pid = 0;
        const auto [end, err] = std::from_chars(name.data(), name.data() + name.size(), pid);
        if (err != std::errc() || end != name.data() + name.size() || pid <= 0 || pid == ::getpid()) continue;
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;
        fs::remove_all(entry.path(), ignored);
    }
}

} // namespace

std::string installMagickTemporaryFolder() {
    if (std::getenv("MAGICK_TMPDIR")) return {};
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    if (ec) return {};
    const fs::path base = temp / ("qv-gm-" + std::to_string(::geteuid()));
    if (!privateFolder(base)) return {};
    sweepDeadProcesses(base);
    const fs::path mine = base / std::to_string(::getpid());
    fs::remove_all(mine, ec); // left by an earlier process with the same id
    if (!privateFolder(mine)) return {};
    processFolder() = mine;
    g_owner = ::getpid();
    ::setenv("MAGICK_TMPDIR", mine.c_str(), 1);
    std::atexit(removeProcessFolder);
    return mine.string();
}

std::string imagingCacheFolder() {
    fs::path cache;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/')
        cache = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        cache = fs::path(home) / ".cache";
    else
        return {};
    const fs::path folder = cache / "quorvex" / "imaging";
    std::error_code ec;
    fs::create_directories(folder, ec);
    return fs::is_directory(folder, ec) ? folder.string() : std::string();
}

} // namespace qv::imaging
