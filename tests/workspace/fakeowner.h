// Test doubles of the workspace tests: an owner that records runs and answers through the scripted
// user interface, and a fixture that points the settings and the instance lock at temporary folders.
#pragma once

#include "automationprefs.h"
#include "instancelock.h"
#include "scripteduserinterface.h"
#include "settingsstore.h"
#include "workspaceowner.h"

#include <QQueue>
#include <QTemporaryDir>
#include <QWidget>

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
    QWidget* ownerWindow() override { return nullptr; }
    support::UserInterface& userInterface() override { return ui; }
    QString RunCommandLine(const QString& commandLine, bool preview) override {
        runs.append({commandLine, preview, false});
        return results.isEmpty() ? QString() : results.dequeue();
    }
    QString runCheck(const QString& commandLine) override {
        runs.append({commandLine, true, true});
        return results.isEmpty() ? QString() : results.dequeue();
    }
    void ConvertToScript(const QString& commandLine) override { converted << commandLine; }
    void ConverterToCommandLine(const QString& commandLine) override { shownAsCommandLine << commandLine; }
    void showStatusMessage(const QString& text) override { statusMessages << text; }

    support::ScriptedUserInterface ui;
    QList<RecordedRun> runs;
    QQueue<QString> results;
    QStringList converted;
    QStringList shownAsCommandLine;
    QStringList statusMessages;
};

// Every workspace test starts from empty settings and default preferences, alone on its lock.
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
