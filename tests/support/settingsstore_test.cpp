// Tests of the settings store: kinds, defaults, the machine-wide read and write failures.
#include "support/paths.h"
#include "support/settingsstore.h"

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "qstringprinter.h"

using namespace qv::support;

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        useSettingsFolder(m_dir.path());
    }
    QTemporaryDir m_dir;
};

TEST_F(SettingsStoreTest, StoredKindsReadBackWithTheirType) {
    const QByteArray bytes("\x00\x01\xff zero", 8);
    const QString longText = QString(3000, QLatin1Char('x')) + QStringLiteral(" \u00e9nd");
    const struct {
        const char* key;
        QVariant value;
    } cases[] = {
        {"Runcount", QVariant(42)},
        {"SetColorize", QVariant(-1)},
        {"Short", QVariant::fromValue<short>(-7)},
        {"Splitter", QVariant(QStringLiteral("1234"))}, // a text that looks like a number stays text
        {"Tagged", QVariant(QStringLiteral("i:5"))},    // and one that looks like the integer tag
        {"Long", QVariant(longText)},
        {"Empty", QVariant(QString())},
        {"Bytes", QVariant(bytes)},
    };
    for (const auto& c : cases)
        ASSERT_TRUE(WriteSetting(QStringLiteral("Settings"), QLatin1String(c.key), c.value)) << c.key;
    for (const auto& c : cases) {
        const QVariant read =
            ReadSetting(QStringLiteral("Settings"), QLatin1String(c.key), QStringLiteral("dflt"));
        const int expectedType = c.value.typeId() == QMetaType::Short ? QMetaType::Int : c.value.typeId();
        EXPECT_EQ(read.typeId(), expectedType) << c.key;
        EXPECT_EQ(read, c.value.typeId() == QMetaType::Short ? QVariant(-7) : c.value) << c.key;
    }
    EXPECT_TRUE(ReadSetting(QStringLiteral("Settings"), QStringLiteral("SetColorize")).toBool());
}

TEST_F(SettingsStoreTest, UnstoredKindsReportSuccessAndLeaveTheOldValue) {
    ASSERT_TRUE(WriteSetting(QStringLiteral("Settings"), QStringLiteral("Kept"), 3));
    const QVariant unstored[] = {QVariant(1.5),
                                 QVariant(1.5f),
                                 QVariant(QDate(2006, 9, 28)),
                                 QVariant(true),
                                 QVariant(qlonglong(1) << 40),
                                 QVariant(QStringList{QStringLiteral("a")})};
    for (const QVariant& v : unstored) {
        EXPECT_TRUE(WriteSetting(QStringLiteral("Settings"), QStringLiteral("Float"), v)) << v.typeName();
        EXPECT_TRUE(WriteSetting(QStringLiteral("Settings"), QStringLiteral("Kept"), v)) << v.typeName();
    }
    EXPECT_EQ(ReadSetting(QStringLiteral("Settings"), QStringLiteral("Float"), 9), QVariant(9));
    EXPECT_EQ(ReadSetting(QStringLiteral("Settings"), QStringLiteral("Kept"), 9), QVariant(3));
}

TEST_F(SettingsStoreTest, MissingValuesGiveTheDefault) {
    {
        // A value of another kind, left by something else, reads as the default too.
        QSettings raw(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Nordacle"),
                      applicationTitle());
        raw.setValue(QStringLiteral("Settings/Point"), QPoint(1, 2));
        raw.setValue(QStringLiteral("Settings/BadInteger"), QStringLiteral("i:x"));
    }
    EXPECT_EQ(ReadSetting(QStringLiteral("Settings"), QStringLiteral("Point"), 5), QVariant(5));
    EXPECT_EQ(ReadSetting(QStringLiteral("Settings"), QStringLiteral("BadInteger"), 5), QVariant(5));
    EXPECT_FALSE(ReadSetting(QStringLiteral("Settings"), QStringLiteral("Never")).isValid());
    EXPECT_EQ(ReadSetting(QStringLiteral("NoSuchSection"), QStringLiteral("Runcount"), 0), QVariant(0));
    ASSERT_TRUE(
        WriteSetting(QStringLiteral("SettingsNet"), QStringLiteral("LastCheck"), QStringLiteral("392006")));
    EXPECT_EQ(ReadSetting(QStringLiteral("Settings"), QStringLiteral("LastCheck"), QStringLiteral("none")),
              QVariant(QStringLiteral("none")));
    // A per-user write is not visible through the machine-wide read.
    EXPECT_EQ(ReadMachineSetting(QStringLiteral("SettingsNet"), QStringLiteral("LastCheck"), 1), QVariant(1));
}

TEST_F(SettingsStoreTest, MachineWideValuesAreReadButNotSeenAsPerUser) {
    {
        // What an installer leaves behind: plain texts and a multi-text value.
        QSettings machine(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("Nordacle"),
                          QStringLiteral("Shared"));
        machine.setValue(QStringLiteral("Web Sites/") + applicationTitle(),
                         QStringLiteral("https://example.org/qv3"));
        machine.setValue(QStringLiteral("Common/ComponentPaths/AutoUpdate"),
                         QStringLiteral("\\opt\\upd\\update"));
        machine.setValue(QStringLiteral("Common/Multi"),
                         QStringList{QStringLiteral("a"), QStringLiteral("b")});
        machine.sync();
        ASSERT_EQ(machine.status(), QSettings::NoError);
    }
    EXPECT_EQ(ReadMachineSetting(QStringLiteral("Web Sites"), applicationTitle()).toString(),
              QStringLiteral("https://example.org/qv3"));
    EXPECT_EQ(
        ReadMachineSetting(QStringLiteral("Common\\ComponentPaths"), QStringLiteral("AutoUpdate")).toString(),
        QStringLiteral("\\opt\\upd\\update"));
    EXPECT_EQ(ReadMachineSetting(QStringLiteral("Common"), QStringLiteral("Multi")).toString(),
              QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
    EXPECT_FALSE(ReadSetting(QStringLiteral("Web Sites"), applicationTitle()).isValid());
}

TEST_F(SettingsStoreTest, WriteFailsWhenTheStoreCannotBeCreated) {
    // A file where the per-user folder should be: nothing below it can be created.
    ASSERT_TRUE(QDir(m_dir.path() + QStringLiteral("/user")).removeRecursively());
    QFile blocker(m_dir.path() + QStringLiteral("/user"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(WriteSetting(QStringLiteral("Settings"), QStringLiteral("Runcount"), 1));
    EXPECT_EQ(ReadSetting(QStringLiteral("Settings"), QStringLiteral("Runcount"), 0), QVariant(0));
}

} // namespace
