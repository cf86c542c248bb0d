// Tests of the file, path and dialog helpers on the system's "\" paths.
#include "files/atomicfile.h"
#include "support/filehelpers.h"
#include "support/paths.h"
#include "support/scripteduserinterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "qstringprinter.h"

using namespace qv::support;

namespace {

void put(const QString& nativePath, const QByteArray& data = QByteArray()) {
    QDir().mkpath(QFileInfo(nativePath).absolutePath());
    QFile f(nativePath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << nativePath.toStdString();
    f.write(data);
}

QByteArray contents(const QString& nativePath) {
    QFile f(nativePath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

TEST(PathTextTest, JoinsSplitsAndTakesExtensions) {
    EXPECT_EQ(AddBackslash(QStringLiteral("c:\\photos")), QStringLiteral("c:\\photos\\"));
    EXPECT_EQ(AddBackslash(QStringLiteral("c:\\photos\\")), QStringLiteral("c:\\photos\\"));
    EXPECT_EQ(AddBackslash(QString()), QStringLiteral("\\"));
    EXPECT_EQ(EnsureSuffix(QStringLiteral("ab"), QStringLiteral(";")), QStringLiteral("ab;"));

    const struct {
        const char* path;
        const char* folder;
        const char* name;
        const char* extension;
        bool supported;
    } cases[] = {
        {"c:\\p\\a.jpg", "c:\\p\\", "a.jpg", "jpg", true},
        {"a.JPG", "", "a.JPG", "JPG", true},
        {"a.jp", "", "a.jp", "jp", true}, // a piece of a listed extension counts
        {"b.pn", "", "b.pn", "pn", true},
        {"x.b", "", "x.b", "b", true},
        {"x.gz", "", "x.gz", "gz", false},
        {"archive.tar.gz", "", "archive.tar.gz", "gz", false},
        {"c:\\my.folder\\file", "c:\\my.folder\\", "file", "", false},
        {"c:file", "", "c:file", "", false},
        {"noext", "", "noext", "", false},
        {"trail.", "", "trail.", "", false},
        {"\\", "\\", "", "", false},
    };
    for (const auto& c : cases) {
        const QString path = QLatin1String(c.path);
        EXPECT_EQ(SplitPath(path, 1), QLatin1String(c.folder)) << c.path;
        EXPECT_EQ(SplitPath(path, 2), QLatin1String(c.name)) << c.path;
        EXPECT_EQ(GetExtension(path), QLatin1String(c.extension)) << c.path;
        EXPECT_EQ(IsSupportedImage(path), c.supported) << c.path;
    }
}

TEST(PathTextTest, SplitPathReportsABadPart) {
    ScriptedUserInterface ui;
    ScopedUserInterface scoped(ui);
    EXPECT_EQ(SplitPath(QStringLiteral("c:\\p\\a.jpg"), 3), QString());
    ASSERT_EQ(ui.calls().size(), 1);
    const auto& call = ui.calls().front();
    EXPECT_EQ(call.kind, QStringLiteral("messageBox"));
    EXPECT_EQ(call.args,
              (QStringList{QStringLiteral("There was an error, please contact Nordacle as to reagrad "
                                          "a 0026 error. Thank You"),
                           QString()}));
    EXPECT_EQ(call.buttons, Buttons::Ok);
    EXPECT_EQ(call.icon, Icon::None);
}

class FileFixture : public ::testing::Test {
protected:
    // The temporary folder in the system's form, with final backslash.
    QString sys(const QString& relative = QString()) const {
        return toSystemPath(m_dir.path()) + QLatin1Char('\\') + relative;
    }
    QString native(const char* relative) const { return m_dir.filePath(QLatin1String(relative)); }
    QTemporaryDir m_dir;
};

TEST_F(FileFixture, ExistenceTestsIgnoreTrailingBlanks) {
    put(native("a.jpg"));
    QDir(m_dir.path()).mkdir(QStringLiteral("sub.jpg"));
    const struct {
        QString path;
        bool file;
        bool dir;
    } cases[] = {
        {sys(QStringLiteral("a.jpg")), true, true},
        {sys(QStringLiteral("a.jpg   ")), true, true},
        {sys(QStringLiteral("sub.jpg")), false, true},
        {sys(QStringLiteral("sub.jpg ")), false, true},
        {sys(QStringLiteral("missing.jpg")), false, false},
        {QString(), false, false},
        {QStringLiteral("   "), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileExists(c.path), c.file) << c.path.toStdString();
        EXPECT_EQ(DirExists(c.path), c.dir) << c.path.toStdString();
    }
}

TEST_F(FileFixture, FindFilesKeepsPatternOrderThenSubfolders) {
    for (const char* name : {"b.jpg", "a.bmp", "C.BMP", "d.JPEG", ".hidden.jpg", "notes.txt", "x\\y.jpg",
                             "both.tif", "sub/c.png", "sub/deeper/e.gif", ".hiddendir/h.jpg", "a-sub/f.jpg"})
        put(native(name));
    ASSERT_TRUE(QFile::link(m_dir.path(), native("sub/loop"))); // a link back up must not recurse forever

    const QString patterns = QStringLiteral("*.bmp;*.jpg;*.jpeg;*.t?f;*.tif;*.png;*.gif");
    const QStringList flat = FindFiles(sys().chopped(1), patterns, false);
    EXPECT_EQ(flat, (QStringList{sys(QStringLiteral("a.bmp")), sys(QStringLiteral("C.BMP")),
                                 sys(QStringLiteral("b.jpg")), sys(QStringLiteral("d.JPEG")),
                                 sys(QStringLiteral("both.tif")), sys(QStringLiteral("both.tif"))}));

    const QStringList deep = FindFiles(sys(), patterns, true);
    const QStringList below = {sys(QStringLiteral("a-sub\\f.jpg")), sys(QStringLiteral("sub\\c.png")),
                               sys(QStringLiteral("sub\\deeper\\e.gif"))};
    EXPECT_EQ(deep, flat + below);

    EXPECT_TRUE(FindFiles(sys(QStringLiteral("missing")), patterns, true).isEmpty());
}

TEST_F(FileFixture, FormatFileSizeScalesAndGroupsDigits) {
    put(native("photo.jpg"), QByteArray(126413, 'x'));
    const QString photo = sys(QStringLiteral("photo.jpg"));
    const struct {
        QString path;
        int unit;
        bool formatted;
        const char* expected;
    } cases[] = {
        {photo, 0, true, "126,413 Bytes"},
        {photo, 1, true, "123 KB"},
        {photo, 2, true, "0.12 MB"},
        {photo, 4, true, "0.00 TB"},
        {photo, 0, false, "126413"},
        {photo, 1, false, "123.4501953125"},
        {sys(QStringLiteral("no.jpg")), 2, true, "0.00 MB"},
        {sys(QStringLiteral("no.jpg")), 0, true, "0 Bytes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFileSize(c.path, c.unit, c.formatted), QLatin1String(c.expected)) << c.unit;
}

TEST_F(FileFixture, ReadTextFileTakesUtf8ElseWindows1252) {
    put(native("utf8.txt"), "caf\xc3\xa9\r\nline");
    put(native("cp1252.txt"), "\x80 caf\xe9 \x93q\x94");
    EXPECT_EQ(ReadTextFile(sys(QStringLiteral("utf8.txt"))), QStringLiteral("caf\u00e9\r\nline"));
    EXPECT_EQ(ReadTextFile(sys(QStringLiteral("cp1252.txt"))),
              QStringLiteral("\u20ac caf\u00e9 \u201cq\u201d"));
    EXPECT_EQ(ReadTextFile(sys(QStringLiteral("missing.txt"))), QString());
    // A FIFO no one writes would block a plain read for ever: it reads as empty text at once.
    ASSERT_EQ(mkfifo(QFile::encodeName(native("pipe.txt")).constData(), 0644), 0);
    EXPECT_EQ(ReadTextFile(sys(QStringLiteral("pipe.txt"))), QString());
}

TEST_F(FileFixture, ScriptFilesReadWithAnyLineBreaks) {
    // LF (Linux), CR LF (Windows), lone CR (old Mac) and a mix all read as CR LF lines.
    const struct {
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {"//c\nfx.Blur\n", QStringLiteral("//c\r\nfx.Blur\r\n")},
        {"//c\r\nfx.Blur", QStringLiteral("//c\r\nfx.Blur")},
        {"//c\rfx.Blur\r\r", QStringLiteral("//c\r\nfx.Blur\r\n\r\n")},
        {"a\r\n\nb\r\rc\n\r", QStringLiteral("a\r\n\r\nb\r\n\r\nc\r\n\r\n")},
        {"", QString()},
    };
    for (const auto& c : cases) {
        put(native("s.qv3"), c.bytes);
        EXPECT_EQ(ReadScriptFile(sys(QStringLiteral("s.qv3"))), c.expected) << c.bytes.toStdString();
    }
}

TEST_F(FileFixture, WriteTextFileReplacesAtomically) {
    put(native("s.qv3"), "old script");
    EXPECT_EQ(WriteTextFile(sys(QStringLiteral("s.qv3")), QStringLiteral("fx.Blur\r\n\u00e9")), QString());
    EXPECT_EQ(contents(native("s.qv3")), QByteArray("fx.Blur\r\n\xc3\xa9\r\n"));
    EXPECT_EQ(ReadTextFile(sys(QStringLiteral("s.qv3"))), QStringLiteral("fx.Blur\r\n\u00e9\r\n"));

    // A failure reaches the caller and the old file stays.
    QDir(m_dir.path()).mkdir(QStringLiteral("dir.qv3"));
    EXPECT_THROW(WriteTextFile(sys(QStringLiteral("dir.qv3")), QStringLiteral("x")), qv::files::AtomicWriteError);
    EXPECT_TRUE(QFileInfo(native("dir.qv3")).isDir());
}

TEST(VersionTest, IsThisRelease) {
    EXPECT_EQ(AppVersionText(), QStringLiteral("3.0.0.36"));
}

TEST(DialogTest, ConvertPathsAndJoinSeveralFiles) {
    ScriptedUserInterface ui;
    ScopedUserInterface scoped(ui);
    ui.queueFiles({QStringLiteral("/p/one.jpg"), QStringLiteral("/p/two.jpg")});
    EXPECT_EQ(OpenFileDialog(imageFilter(), QString(), QStringLiteral("\\p"), AllowMultiSelect, 999999),
              QStringLiteral("\\p\\one.jpg;\\p\\two.jpg"));
    EXPECT_EQ(OpenFileDialog(QStringLiteral("All Files|*.*"), QStringLiteral("qv3"), QString(), 0, 255),
              QString());
    ui.queueFiles({QStringLiteral("/s/x.qv3")});
    EXPECT_EQ(SaveFileDialog(QStringLiteral("*.qv3|*.qv3"), QStringLiteral("qv3"), QString(), 0),
              QStringLiteral("\\s\\x.qv3"));
    ui.queueFolder(QStringLiteral("/home/me/photos"));
    EXPECT_EQ(BrowseForFolder(QStringLiteral("Select Folder to Add"), QStringLiteral("\\home"), false, false,
                              false),
              QStringLiteral("\\home\\me\\photos"));

    const auto opens = ui.callsOf(QStringLiteral("openFileDialog"));
    ASSERT_EQ(opens.size(), 2);
    EXPECT_EQ(opens[0].args[2], QStringLiteral("/p")); // the dialog gets the native folder
    EXPECT_EQ(opens[0].flags, DialogFlags(AllowMultiSelect));
    EXPECT_EQ(ui.callsOf(QStringLiteral("browseForFolder")).front().args[1], QStringLiteral("/home"));
}

TEST(DialogTest, ImageFilterListsEveryTypeInOrder) {
    const QStringList parts = imageFilter().split(QLatin1Char('|'));
    ASSERT_EQ(parts.size(), 2 + 2 * 21);
    EXPECT_EQ(parts[0], QStringLiteral("All Supported Image Types"));
    EXPECT_EQ(parts[1], imageTypeList());
    const QStringList types = imageTypeList().split(QLatin1Char(';'));
    for (int i = 0; i < 21; ++i) {
        EXPECT_EQ(parts[3 + 2 * i], types[i]);
        EXPECT_TRUE(parts[2 + 2 * i].endsWith(QLatin1Char('(') + types[i] + QLatin1Char(')'))) << i;
    }
    EXPECT_EQ(parts[2], QStringLiteral("Microsft Windows Bitmap (*.bmp)"));
}

} // namespace
