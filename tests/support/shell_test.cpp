// Tests of shell open, the web addresses, the week stamp and the update check (with a fake clock, a
// fake connection state and a fake update program that records its arguments), and of the per-user
// instance lock.
#include "support/shell.h"

#include "support/instancelock.h"
#include "support/settingsstore.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "qstringprinter.h"

using namespace qv::support;

namespace {

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_settings.isValid() && m_folder.isValid());
        useSettingsFolder(m_settings.path());
        setUpdateClock([this] { return m_today; });
        setConnectionTest([this] { return m_online; });
    }
    void TearDown() override {
        setUpdateClock({});
        setConnectionTest({});
        setDocumentOpener({});
    }
    static void writeMachine(const QString& subkey, const QString& key, const QString& value) {
        QSettings machine(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("Nordacle"),
                          QStringLiteral("Shared"));
        machine.beginGroup(QString(subkey).replace(QLatin1Char('\\'), QLatin1Char('/')));
        machine.setValue(key, value);
    }
    // A program that appends its arguments, one line per start, each argument ended by "|".
    QString fakeProgram(const QString& name) {
        const QString path = m_folder.filePath(name);
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done >> \"$0.log\"\necho >> \"$0.log\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // The recorded starts, once there are at least count of them (the program runs detached).
    static QStringList starts(const QString& program, int count) {
        QStringList lines;
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            QFile log(program + QStringLiteral(".log"));
            if (log.open(QIODevice::ReadOnly))
                lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            if (lines.size() >= count) break;
            QThread::msleep(20);
        }
        return lines;
    }
    static QString lastCheck() {
        return ReadSetting(QStringLiteral("SettingsNet"), QStringLiteral("LastCheck"),
                           QStringLiteral("unset"))
            .toString();
    }

    QTemporaryDir m_settings;
    QTemporaryDir m_folder;
    QDate m_today{2006, 9, 28};
    bool m_online = true;
};

} // namespace

TEST(WeekStamp, WeeksStartOnSundayAndWeekOneHoldsTheFirstOfJanuary) {
    const struct {
        QDate date;
        const char* stamp;
    } cases[] = {
        {{2006, 9, 28}, "392006"}, {{2006, 1, 1}, "12006"}, // 1 January 2006 is a Sunday
        {{2006, 1, 7}, "12006"},   {{2006, 1, 8}, "22006"}, {{2006, 12, 31}, "532006"},
        {{2005, 1, 1}, "12005"},   {{2005, 1, 2}, "22005"}, // 1 January 2005 is a Saturday
    };
    for (const auto& c : cases)
        EXPECT_EQ(weekStamp(c.date), QString::fromLatin1(c.stamp))
            << c.date.toString(Qt::ISODate).toStdString();
}

TEST_F(ShellTest, WebAddressesAreDeploymentSettingsWithEmptyDefaults) {
    EXPECT_EQ(LookupProductWebAddress(), QString());
    EXPECT_EQ(feedbackWebAddress(), QString());
    writeMachine(QStringLiteral("Web Sites"), QStringLiteral("Nordacle"),
                 QStringLiteral("https://maker.example"));
    EXPECT_EQ(LookupProductWebAddress(), QStringLiteral("https://maker.example"));
    EXPECT_EQ(feedbackWebAddress(),
              QStringLiteral("https://maker.example/support_customerservices.php?part=report"
                             "&app=Quorvex3ScriptingEdition3036"));
    writeMachine(QStringLiteral("Web Sites"), QStringLiteral("Quorvex 3 Scripting Edition"),
                 QStringLiteral("https://maker.example/qv3"));
    EXPECT_EQ(LookupProductWebAddress(), QStringLiteral("https://maker.example/qv3"));
}

TEST_F(ShellTest, ShellOpenHandsAddressesAndDocumentsToTheDesktopAndStartsProgramsWithoutAShell) {
    EXPECT_FALSE(
        ShellOpen(QStringLiteral("https://maker.example"), ShowNormal, {}, {}, QStringLiteral("open")))
        << "no desktop opener: nothing can open an address";
    QStringList opened;
    setDocumentOpener([&opened](const QString& target) {
        opened << target;
        return true;
    });
    EXPECT_TRUE(
        ShellOpen(QStringLiteral("https://maker.example"), ShowHidden, {}, {}, QStringLiteral("open")));
    const QString document = m_folder.filePath(QStringLiteral("notes.txt"));
    QFile(document).open(QIODevice::WriteOnly);
    EXPECT_TRUE(ShellOpen(document, ShowNormal, {}, {}, QString()));
    EXPECT_FALSE(ShellOpen(document, ShowNormal, {}, {}, QStringLiteral("print")));
    EXPECT_FALSE(ShellOpen(QString(), ShowNormal, {}, {}, QStringLiteral("open")));
    EXPECT_EQ(opened, (QStringList{QStringLiteral("https://maker.example"), document}));

    // Quotes group words; nothing else means anything: no shell ever sees the text.
    const QString program = fakeProgram(QStringLiteral("tool.sh"));
    EXPECT_TRUE(ShellOpen(program, ShowDefault, QStringLiteral("one \"two three\" $(touch gone);`x`"),
                          m_folder.path(), QStringLiteral("open")));
    EXPECT_EQ(starts(program, 1), QStringList{QStringLiteral("one|two three|$(touch|gone);`x`|")});
    EXPECT_FALSE(QFile::exists(m_folder.filePath(QStringLiteral("gone"))));
    EXPECT_EQ(opened.size(), 2) << "a program is started, not opened as a document";
}

TEST_F(ShellTest, UpdateCheckRunsOncePerWeekWhenAllowedOnlineAndInstalled) {
    const QString program = fakeProgram(QStringLiteral("update.sh"));
    const QString automatic =
        QStringLiteral("/versionupdate:(Quorvex|3|Scripting|Edition;3.0.36;Nordacle;)|/exit|");
    const QString requested = QStringLiteral("/showdialog|") + automatic;
    EXPECT_EQ(updateArguments(false),
              QStringLiteral("/versionupdate:(Quorvex 3 Scripting Edition;3.0.36;Nordacle;) /exit"));

    // Without the update program nothing happens and the week is not recorded, so the next tick
    // tries again; the same without a connection.
    CheckForUpdates(false);
    CheckForUpdates(true);
    EXPECT_EQ(lastCheck(), QStringLiteral("unset"));
    writeMachine(QStringLiteral("Common\\ComponentPaths"), QStringLiteral("AutoUpdate"),
                 m_folder.filePath(QStringLiteral("missing.sh")));
    CheckForUpdates(false);
    EXPECT_EQ(lastCheck(), QStringLiteral("unset"));
    writeMachine(QStringLiteral("Common\\ComponentPaths"), QStringLiteral("AutoUpdate"), program);
    m_online = false;
    CheckForUpdates(true);
    EXPECT_EQ(lastCheck(), QStringLiteral("unset"));

    m_online = true;
    CheckForUpdates(false);
    EXPECT_EQ(lastCheck(), QStringLiteral("392006"));
    EXPECT_EQ(starts(program, 1), QStringList{automatic});
    CheckForUpdates(false); // this week's check has run
    CheckForUpdates(true);  // a request skips that condition and asks for the dialog
    EXPECT_EQ(starts(program, 2), (QStringList{automatic, requested}));

    // "AutoUpdate" other than 1 stops automatic checks, not requests.
    m_today = m_today.addDays(7);
    WriteSetting(QStringLiteral("SettingsNet"), QStringLiteral("AutoUpdate"), 0);
    CheckForUpdates(false);
    EXPECT_EQ(lastCheck(), QStringLiteral("392006"));
    WriteSetting(QStringLiteral("SettingsNet"), QStringLiteral("AutoUpdate"), 1);
    CheckForUpdates(false);
    EXPECT_EQ(lastCheck(), QStringLiteral("402006"));
    EXPECT_EQ(starts(program, 3), (QStringList{automatic, requested, automatic}));
}

TEST(InstanceLock, ASecondCopyFindsTheLockHeldUntilTheFirstLetsGo) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    InstanceLock::setLockFolder(folder.path());
    {
        auto first = std::make_unique<InstanceLock>();
        EXPECT_FALSE(first->otherInstanceRunning());
        InstanceLock second;
        EXPECT_TRUE(second.otherInstanceRunning());
        first.reset();
        InstanceLock third;
        EXPECT_FALSE(third.otherInstanceRunning());
    }
    InstanceLock::setLockFolder(QString());
}
