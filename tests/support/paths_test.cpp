// Tests of the path form conversion and the case-insensitive lookup of the program's data files.
#include "support/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "qstringprinter.h"

using namespace qv::support;

namespace {

TEST(PathsTest, ConvertsBetweenSystemAndNativeForm) {
    EXPECT_EQ(toNativePath(QStringLiteral("\\home\\a.jpg")), QStringLiteral("/home/a.jpg"));
    EXPECT_EQ(toSystemPath(QStringLiteral("/home/me/a b.jpg")), QStringLiteral("\\home\\me\\a b.jpg"));
    EXPECT_EQ(toNativePath(QStringLiteral("rel\\x")), QStringLiteral("rel/x"));
    EXPECT_TRUE(programFolder().endsWith(QLatin1Char('\\')));
    EXPECT_TRUE(programFolder().startsWith(QLatin1Char('\\')));
    EXPECT_EQ(applicationTitle(), QStringLiteral("Quorvex 3 Scripting Edition"));
}

TEST(PathsTest, ConsoleMessagesShowNativePathsWithControlCharactersEscaped) {
    const struct {
        QString system;
        QString shown;
    } cases[] = {
        {QStringLiteral("\\home\\me\\a b.jpg"), QStringLiteral("/home/me/a b.jpg")},
        {QStringLiteral("\\p\\\x1b]0;owned\a.jpg"), QStringLiteral("/p/\\e]0;owned\\x07.jpg")},
        {QStringLiteral("\\p\\a\tb\r\n\x7f.jpg"), QStringLiteral("/p/a\\tb\\r\\n\\x7F.jpg")},
        {QStringLiteral("\\p\\\u009b2J\u00e9.jpg"), QStringLiteral("/p/\\u009B2J\u00e9.jpg")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(displayPath(c.system), c.shown);
}

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("Sub")));
        for (const char* name : {"Template.TXT", "Sub/Index.rtf"}) {
            QFile f(m_dir.filePath(QLatin1String(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        setDataFolder(m_dir.path());
    }
    void TearDown() override { setDataFolder(QString()); }
    QTemporaryDir m_dir;
};

TEST_F(DataFolderTest, FindsDataFilesWithoutRegardToLetterCase) {
    const QString folder = toSystemPath(m_dir.path());
    const struct {
        const char* asked;
        QString expected;
    } cases[] = {
        {"Data\\template.txt", folder + QStringLiteral("\\Template.TXT")},
        {"data\\TEMPLATE.txt", folder + QStringLiteral("\\Template.TXT")},
        {"template.txt", folder + QStringLiteral("\\Template.TXT")},
        {"data\\sub\\INDEX.RTF", folder + QStringLiteral("\\Sub\\Index.rtf")},
        {"data\\preview_output.jpg",
         folder + QStringLiteral("\\preview_output.jpg")}, // not there: as written
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dataFilePath(QLatin1String(c.asked)), c.expected) << c.asked;
        const QString asked = QLatin1String(c.asked);
        if (asked.startsWith(QLatin1String("data"), Qt::CaseInsensitive)) {
            EXPECT_EQ(resolveProgramPath(programFolder() + asked), c.expected) << c.asked;
        }
    }
    // The program's data paths reach the data folder through the ordinary conversion too.
    EXPECT_EQ(toNativePath(programFolder() + QStringLiteral("DATA\\template.txt")),
              m_dir.path() + QStringLiteral("/Template.TXT"));
    EXPECT_EQ(resolveProgramPath(QStringLiteral("\\elsewhere\\data\\x")),
              QStringLiteral("\\elsewhere\\data\\x"));
    EXPECT_EQ(writableDataFolder(), folder + QLatin1Char('\\'));
}

TEST(WritableDataFolderTest, FallsBackToAPerUserFolder) {
    QTemporaryDir dir;
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("share"))));
    setDataFolder(dir.filePath(QStringLiteral("not-there"))); // no data folder to write into
    const QString folder = writableDataFolder();
    setDataFolder(QString());
    qputenv("XDG_DATA_HOME", oldHome);
    EXPECT_EQ(folder, toSystemPath(dir.filePath(QStringLiteral("share/quorvex/data"))) + QLatin1Char('\\'));
    EXPECT_TRUE(QDir(toNativePath(folder)).exists());
}

// Names as bytes: valid UTF-8 reads as its text, anything else keeps its bytes, and encoding gives
// back exactly the bytes of the listing.
TEST(PathsTest, FileNamesKeepTheirBytesThroughText) {
    const struct {
        std::string bytes;
        QString text; // empty: only the round trip is checked
    } cases[] = {
        {"plain.jpg", QStringLiteral("plain.jpg")},
        {"caf\xc3\xa9.jpg", QStringLiteral("caf\u00e9.jpg")},
        {"\xf0\x9f\x98\x80.png", QString::fromUtf8("\xf0\x9f\x98\x80.png")},
        {"caf\xe9.jpg", QString()},   // Latin-1
        {"\xff\xfe\x80", QString()},  // bytes that never start a sequence
        {"\xc0\xaf", QString()},      // an overlong "/"
        {"\xed\xa0\x80x", QString()}, // an encoded surrogate
        {"\xe2\x82", QString()},      // a sequence cut short
    };
    for (const auto& c : cases) {
        const QString text = decodeFileName(c.bytes);
        if (!c.text.isEmpty()) {
            EXPECT_EQ(text, c.text) << c.bytes;
        }
        EXPECT_EQ(encodeFileName(text), c.bytes);
    }
    EXPECT_EQ(toNativeBytes(QStringLiteral("\\tmp\\a.jpg")), "/tmp/a.jpg");
    EXPECT_EQ(fromNativeBytes("/tmp/caf\xe9"), QStringLiteral("\\tmp\\caf") + QChar(char16_t(0xDCE9)));
}

} // namespace
