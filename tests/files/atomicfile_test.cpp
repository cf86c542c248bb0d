// Tests of the atomic file replace: permissions, links, and failures that must leave the old file.
#include "files/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qv::files;

namespace {

// The atomic replace on a path given as QString (Qt serves the test's own file handling only).
void writeAtomically(const QString& path, QByteArrayView data) {
    qv::files::writeFileAtomically(QFile::encodeName(path).toStdString(),
                                   std::string_view(data.data(), size_t(data.size())));
}

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void put(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_mode & 07777;
}

// Names in the folder other than the expected ones: a leftover temporary file shows up here.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

class AtomicFileTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }
    QTemporaryDir m_dir;
};

TEST_F(AtomicFileTest, ReplacesContentsKeepingPermissions) {
    put(path("a.qv3"), "old");
    ASSERT_EQ(chmod(QFile::encodeName(path("a.qv3")).constData(), 0640), 0);
    writeAtomically(path("a.qv3"), QByteArrayView("new contents"));
    EXPECT_EQ(contents(path("a.qv3")), QByteArray("new contents"));
    EXPECT_EQ(modeOf(path("a.qv3")), mode_t(0640));
    EXPECT_EQ(entries(m_dir.path()), QStringList{QStringLiteral("a.qv3")});
}

TEST_F(AtomicFileTest, NewFileGetsTheUsualPermissions) {
    const mode_t mask = umask(022);
    writeFileAtomically(path("new.txt").toStdString(), std::string_view("x"));
    umask(mask);
    EXPECT_EQ(modeOf(path("new.txt")), mode_t(0644));
    EXPECT_EQ(contents(path("new.txt")), QByteArray("x"));
}

TEST_F(AtomicFileTest, WritesInABatchAreCompleteAtOnceAndBatchesNest) {
    put(path("a.jpg"), "old");
    {
        FolderSyncBatch outer;
        {
            FolderSyncBatch inner;
            writeAtomically(path("a.jpg"), QByteArrayView("new"));
            writeAtomically(path("b.jpg"), QByteArrayView("bee"));
        }
        EXPECT_EQ(contents(path("a.jpg")), QByteArray("new"));
        writeAtomically(path("a.jpg"), QByteArrayView("newer"));
    }
    writeAtomically(path("c.jpg"), QByteArrayView("sea")); // after the batches: flushed at once
    EXPECT_EQ(contents(path("a.jpg")), QByteArray("newer"));
    EXPECT_EQ(contents(path("b.jpg")), QByteArray("bee"));
    EXPECT_EQ(entries(m_dir.path()),
              (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));
}

TEST_F(AtomicFileTest, WritesThroughASymbolicLink) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("real")));
    put(path("real/target.txt"), "old");
    ASSERT_TRUE(QFile::link(QStringLiteral("real/target.txt"), path("link.txt")));
    writeAtomically(path("link.txt"), QByteArrayView("via link"));
    EXPECT_TRUE(QFileInfo(path("link.txt")).isSymLink());
    EXPECT_EQ(contents(path("real/target.txt")), QByteArray("via link"));
    EXPECT_EQ(entries(path("real")), QStringList{QStringLiteral("target.txt")});
}

TEST_F(AtomicFileTest, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    put(path("keep.jpg"), QByteArray(100, 'o'));
    // A file-size limit makes the write itself fail part-way, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int error = 0;
    try {
        writeAtomically(path("keep.jpg"), QByteArrayView(QByteArray(100000, 'n')));
    } catch (const AtomicWriteError& e) {
        error = e.errorNumber();
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(contents(path("keep.jpg")), QByteArray(100, 'o'));
    EXPECT_EQ(entries(m_dir.path()), QStringList{QStringLiteral("keep.jpg")});
}

TEST_F(AtomicFileTest, UnwritableTargetsThrowWithTheReason) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
    const struct {
        QString target;
        int error;
    } cases[] = {
        {path("folder"), EISDIR},
        {path("missing/x.txt"), ENOENT},
        {QString(), ENOENT},
    };
    for (const auto& c : cases) {
        try {
            writeAtomically(c.target, QByteArrayView("x"));
            ADD_FAILURE() << "no error for " << c.target.toStdString();
        } catch (const AtomicWriteError& e) {
            EXPECT_EQ(e.errorNumber(), c.error) << c.target.toStdString();
            EXPECT_STRNE(e.what(), "");
        }
    }
    EXPECT_TRUE(QFileInfo(path("folder")).isDir());
    EXPECT_EQ(entries(m_dir.path()), QStringList{QStringLiteral("folder")});
}

std::string native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The error number of a write that must fail; 0 when it succeeded.
int refusal(const QString& target) {
    try {
        writeAtomically(target, QByteArrayView("replacement"));
    } catch (const AtomicWriteError& e) {
        EXPECT_NE(std::string(e.what()).find(native(target).substr(0, 1)), std::string::npos);
        return e.errorNumber();
    }
    return 0;
}

// A target that exists and is not a regular file (nor a link to one) is left alone: renaming over it
// would have replaced a device such as /dev/null with a regular file.
TEST_F(AtomicFileTest, TargetsThatAreNotRegularFilesAreRefusedAndLeftAlone) {
    ASSERT_EQ(mkfifo(native(path("pipe")).c_str(), 0644), 0);
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sockPath = native(path("sock"));
    ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, sockPath.c_str(), sockPath.size() + 1);
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("pipe"), path("link-to-pipe")));
    for (const char* name : {"pipe", "sock", "link-to-pipe"})
        EXPECT_EQ(refusal(path(name)), ENODEV) << name;
    close(sock);
    struct stat st {};
    ASSERT_EQ(lstat(native(path("pipe")).c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(lstat(native(path("sock")).c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(entries(m_dir.path()),
              (QStringList{QStringLiteral("link-to-pipe"), QStringLiteral("pipe"), QStringLiteral("sock")}));
}

// A file without a write bit is refused as an editor refuses to save over it, also to root (whom the
// permission bits do not bind): the contents stay and nothing is left beside it.
TEST_F(AtomicFileTest, WriteProtectedFileIsRefused) {
    put(path("photo.jpg"), "original");
    ASSERT_EQ(chmod(native(path("photo.jpg")).c_str(), 0444), 0);
    EXPECT_EQ(refusal(path("photo.jpg")), EACCES);
    EXPECT_EQ(contents(path("photo.jpg")), QByteArray("original"));
    EXPECT_EQ(entries(m_dir.path()), QStringList{QStringLiteral("photo.jpg")});
    // Writable by its owner only: the owner may replace it.
    ASSERT_EQ(chmod(native(path("photo.jpg")).c_str(), 0600), 0);
    writeAtomically(path("photo.jpg"), QByteArrayView("new"));
    EXPECT_EQ(contents(path("photo.jpg")), QByteArray("new"));
}

// The temporary name does not grow with the target's: a name of 255 bytes, the limit, can be saved.
TEST_F(AtomicFileTest, TargetsWithNamesAtTheLengthLimitCanBeWritten) {
    const QString name = QString(251, QLatin1Char('n')) + QStringLiteral(".jpg");
    put(path(name.toLatin1().constData()), "old");
    writeAtomically(m_dir.filePath(name), QByteArrayView("new"));
    EXPECT_EQ(contents(m_dir.filePath(name)), QByteArray("new"));
    EXPECT_EQ(entries(m_dir.path()), QStringList{name});
}

// The pid of a process that has ended.
pid_t deadProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// A process killed while writing leaves at most a named temporary (with the unnamed file, none at
// all); the next save into the folder removes those of processes no longer running, and only those.
TEST_F(AtomicFileTest, KilledWritersLeaveNothingThatTheNextSaveDoesNotRemove) {
    put(path("photo.jpg"), QByteArray(1000, 'o'));
    const QByteArray big(32 << 20, 'n');
    const pid_t writer = fork();
    if (writer == 0) {
        writeAtomically(path("photo.jpg"), QByteArrayView(big));
        _exit(0);
    }
    usleep(2000);
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    const QByteArray after = contents(path("photo.jpg"));
    EXPECT_TRUE(after == QByteArray(1000, 'o') || after == big);

    const QString stale = QStringLiteral(".qv3-%1-0badf00d.tmp").arg(deadProcess());
    const QString running = QStringLiteral(".qv3-%1-00000001.tmp").arg(getppid());
    const QString foreign = QStringLiteral(".qv3-notours.tmp");
    for (const QString& name : {stale, running, foreign})
        put(m_dir.filePath(name), "partial");
    writeAtomically(path("other.jpg"), QByteArrayView("x"));
    QStringList expected{QStringLiteral("photo.jpg"), QStringLiteral("other.jpg"), running, foreign};
    expected.sort();
    EXPECT_EQ(entries(m_dir.path()), expected);
}

} // namespace
