// Tests of GraphicsMagick's process-wide settings: the per-process temporary folder, the font map's
// cache folder, the worker threads. They run in a program of their own: the folder is made when the
// first engine of a process is.
#include "imaging/magickengine.h"

#include <vector>

#include <magick/api.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

fs::path baseFolder() {
    return fs::temp_directory_path() / ("qv-gm-" + std::to_string(::geteuid()));
}

pid_t deadProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(TempFolder, TemporaryFilesGoToAFolderOfTheProcessThatIsSweptAndRemoved) {
    if (std::getenv("MAGICK_TMPDIR")) GTEST_SKIP() << "MAGICK_TMPDIR is set by the user";
    const fs::path cache = fs::temp_directory_path() / ("qv-cache-test-" + std::to_string(::getpid()));
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    fs::create_directories(baseFolder());
    ::chmod(baseFolder().c_str(), 0700);
    // The folder of a killed process, with a pixel cache left in it.
    const fs::path stale = baseFolder() / std::to_string(deadProcess());
    fs::create_directories(stale);
    std::ofstream(stale / "gm-cache-file") << "pixels";

    qv::imaging::MagickEngine e;
    const fs::path mine = baseFolder() / std::to_string(::getpid());
    ASSERT_NE(std::getenv("MAGICK_TMPDIR"), nullptr);
    EXPECT_EQ(fs::path(std::getenv("MAGICK_TMPDIR")), mine);
    EXPECT_TRUE(fs::is_directory(mine));
    EXPECT_FALSE(fs::exists(stale)) << "swept at start";
    // With too little heap for a 512 KB image, GM keeps the pixels of an image in a cache file: it goes
    // there.
    {
        qv::imaging::MagickEngine other;
        const auto heap = GetMagickResourceLimit(MemoryResource);
        SetMagickResourceLimit(MemoryResource, 300'000);
        other.importRgba8(qv::imaging::Rgba8Image{256, 256, std::vector<uint8_t>(256 * 256 * 4, 128)});
        EXPECT_FALSE(fs::is_empty(mine)) << "GM's pixel cache file is in the process's folder";
        SetMagickResourceLimit(MemoryResource, magick_int64_t(heap));
    }

    // The font map is kept in the per-user cache, not in the temporary folder.
    if (fs::is_directory("/usr/share/fonts/type1/urw-base35") &&
        !fs::is_directory("/usr/share/fonts/type1/gsfonts")) {
        EXPECT_TRUE(fs::exists(cache / "quorvex" / "imaging" / "type.mgk"));
        ASSERT_NE(std::getenv("MAGICK_CONFIGURE_PATH"), nullptr);
        EXPECT_EQ(fs::path(std::getenv("MAGICK_CONFIGURE_PATH")), cache / "quorvex" / "imaging");
    }

    // A process that ends normally removes its folder, pixel caches and all.
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string option = "--make-an-engine-and-exit";
    char* argv[] = {self.data(), option.data(), nullptr};
    ::unsetenv("MAGICK_TMPDIR");
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ), 0);
    ::setenv("MAGICK_TMPDIR", mine.c_str(), 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(fs::exists(baseFolder() / std::to_string(child)));
    std::error_code ec;
    fs::remove_all(cache, ec);
}

// The thread count is ours: the default of four (fewer on a smaller machine) or the setting.
TEST(WorkerThreads, DefaultAndSettingReachGraphicsMagick) {
    qv::imaging::setWorkerThreads(0);
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    EXPECT_EQ(qv::imaging::workerThreads(), std::min(4, cores));
    EXPECT_EQ(GetMagickResourceLimit(ThreadsResource), magick_uint64_t(std::min(4, cores)));
    qv::imaging::setWorkerThreads(2);
    EXPECT_EQ(GetMagickResourceLimit(ThreadsResource), 2u);
    qv::imaging::setWorkerThreads(0);
}

} // namespace

// With --make-an-engine-and-exit the program is the child of the test above: it makes an engine,
// leaves a file in GM's folder and ends normally.
int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--make-an-engine-and-exit") {
        qv::imaging::MagickEngine e;
        std::ofstream(fs::path(std::getenv("MAGICK_TMPDIR")) / "gm-cache-file") << "pixels";
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
