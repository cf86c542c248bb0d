// A stand-in for the main window in pane and screen tests: records runs, conversions and status
// messages, runs CommandLines through a function the test supplies (a real dispatcher with the script
// host, or a scripted answer) or answers with queued results; and a fixture that points the settings
// and the instance lock at temporary folders.
#pragma once

#include "support/automationprefs.h"
#include "support/instancelock.h"
#include "support/scripteduserinterface.h"
#include "support/settingsstore.h"
#include "workspace/workspaceowner.h"

#include <QQueue>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace qv::workspace::testing {

struct RecordedRun {
    QString commandLine;
    bool preview = false;
    bool check = false;
};

class FakeOwner : public WorkspaceOwner {
public:
    std::function<QString(const QString&, bool)> run;
    QStringList commandLines;
    QList<RecordedRun> runs;
    QQueue<QString> results; // answers of runs when no run function is set
    QStringList converted;
    QStringList shownAsCommandLine;
    QStringList statusMessages;
    support::ScriptedUserInterface ui;

    QWidget* ownerWindow() override { return nullptr; }
    support::UserInterface& userInterface() override { return ui; }
    QString RunCommandLine(const QString& commandLine, bool preview) override {
        return record(commandLine, preview, false);
    }
    QString runCheck(const QString& commandLine) override { return record(commandLine, true, true); }
    void ConvertToScript(const QString& commandLine) override { converted << commandLine; }
    void ConverterToCommandLine(const QString& commandLine) override { shownAsCommandLine << commandLine; }
    void showStatusMessage(const QString& text) override { statusMessages << text; }

private:
    QString record(const QString& commandLine, bool preview, bool check) {
        commandLines << commandLine;
        runs.append({commandLine, preview, check});
        if (run) return run(commandLine, preview);
        return results.isEmpty() ? QString() : results.dequeue();
    }
};

// Every workspace test of a window starts from empty settings and default preferences, alone on its lock.
class WorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_settings.isValid() && m_lock.isValid());
        support::useSettingsFolder(m_settings.path());
        support::InstanceLock::setLockFolder(m_lock.path());
        support::automationPrefs() = {};
    }
    void TearDown() override {
        support::InstanceLock::setLockFolder(QString());
        support::setPrefsApplier({});
    }
    QTemporaryDir m_settings;
    QTemporaryDir m_lock;
};

} // namespace qv::workspace::testing
