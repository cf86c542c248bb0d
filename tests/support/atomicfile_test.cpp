// Tests of the atomic file replace: permissions, links, and failures that must leave the old file.
#include "atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace qv::support;

namespace {

// The marker text keeps a missing or unreadable file apart from an empty one.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A failed ASSERT leaves only this helper, not the test that called it.
void put(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The mask removes the file type bits and leaves the permissions with the setuid, setgid and
// sticky bits. stat follows links, so a link would report the mode of its target.
mode_t modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_mode & 07777;
}

// Names in the folder other than the expected ones: a leftover temporary file shows up here.
QStringList entries(const QString& folder) {
    // Hidden and System are needed to see names that begin with a dot and special files. Sorting
    // by name lets the tests compare with a fixed list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

class AtomicFileTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }
    // Each test gets its own fixture object and so its own empty folder, which is deleted with it.
    QTemporaryDir m_dir;
};

TEST_F(AtomicFileTest, ReplacesContentsKeepingPermissions) {
    put(path("a.qv3"), "old");
    // 0640 is not what a new file gets under the common mask 022, so finding it afterwards shows
    // that the mode was carried over from the old file.
    ASSERT_EQ(chmod(QFile::encodeName(path("a.qv3")).constData(), 0640), 0);
    writeFileAtomically(path("a.qv3"), QByteArrayView("new contents"));
    EXPECT_EQ(contents(path("a.qv3")), QByteArray("new contents"));
    EXPECT_EQ(modeOf(path("a.qv3")), mode_t(0640));
    EXPECT_EQ(entries(m_dir.path()), QStringList{QStringLiteral("a.qv3")});
}

TEST_F(AtomicFileTest, NewFileGetsTheUsualPermissions) {
    // The mask belongs to the whole process and can be read only by setting it, so it is put back
    // right after the write. With 022 a new file gets 0666 less 022, which is 0644.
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
            writeFileAtomically(path("a.jpg"), QByteArrayView("new"));
            writeFileAtomically(path("b.jpg"), QByteArrayView("bee"));
        }
        // The inner batch has ended and the outer one is still open: the new contents must be
        // readable already, not only when the last batch ends.
        EXPECT_EQ(contents(path("a.jpg")), QByteArray("new"));
        writeFileAtomically(path("a.jpg"), QByteArrayView("newer"));
    }
    writeFileAtomically(path("c.jpg"), QByteArrayView("sea")); // after the batches: flushed at once
    EXPECT_EQ(contents(path("a.jpg")), QByteArray("newer"));
    EXPECT_EQ(contents(path("b.jpg")), QByteArray("bee"));
    // The parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(entries(m_dir.path()),
              (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));
}

TEST_F(AtomicFileTest, WritesThroughASymbolicLink) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("real")));
    put(path("real/target.txt"), "old");
    // The link holds a relative target, which counts from the folder of the link and not from the
    // current folder.
    ASSERT_TRUE(QFile::link(QStringLiteral("real/target.txt"), path("link.txt")));
    writeFileAtomically(path("link.txt"), QByteArrayView("via link"));
    // Renaming a new file onto the link's own path would turn the link into a plain file and leave
    // the target with its old contents.
    EXPECT_TRUE(QFileInfo(path("link.txt")).isSymLink());
    EXPECT_EQ(contents(path("real/target.txt")), QByteArray("via link"));
    EXPECT_EQ(entries(path("real")), QStringList{QStringLiteral("target.txt")});
}

TEST_F(AtomicFileTest, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    put(path("keep.jpg"), QByteArray(100, 'o'));
    // A file-size limit makes the write itself fail part-way, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG; by default the signal would
    // end the test program.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit goes down, so the process may raise it again without privileges. The
    // 100000 new bytes cross 4096.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int error = 0;
    try {
        writeFileAtomically(path("keep.jpg"), QByteArrayView(QByteArray(100000, 'n')));
    } catch (const AtomicWriteError& e) {
        error = e.errorNumber();
    }
    // Restored before the checks, because the limit holds for every file the process writes,
    // including a test report.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);
    // error is still 0 if nothing was thrown, so a write that wrongly succeeds fails here too.
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(contents(path("keep.jpg")), QByteArray(100, 'o'));
    EXPECT_EQ(entries(m_dir.path()), QStringList{QStringLiteral("keep.jpg")});
}

TEST_F(AtomicFileTest, UnwritableTargetsThrowWithTheReason) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
    // Three different reasons: the target is a folder, its parent folder does not exist, and the
    // path is empty.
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
            writeFileAtomically(c.target, QByteArrayView("x"));
            ADD_FAILURE() << "no error for " << c.target.toStdString();
        } catch (const AtomicWriteError& e) {
            EXPECT_EQ(e.errorNumber(), c.error) << c.target.toStdString();
            EXPECT_STRNE(e.what(), "");
        }
    }
    EXPECT_TRUE(QFileInfo(path("folder")).isDir());
    // No temporary file is left beside the folder, and the missing parent was not created.
    EXPECT_EQ(entries(m_dir.path()), QStringList{QStringLiteral("folder")});
}

} // namespace
