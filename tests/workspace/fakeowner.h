// A stand-in for the main window in pane tests: records status messages and runs CommandLines through
// a function the test supplies (a real dispatcher with the script host, or a scripted answer).
#pragma once

#include "scripteduserinterface.h"
#include "workspaceowner.h"

#include <QStringList>

#include <functional>

namespace qv::workspace::testing {

class FakeOwner : public WorkspaceOwner {
public:
    std::function<QString(const QString&, bool)> run;
    QStringList commandLines;
    QStringList statusMessages;
    support::ScriptedUserInterface ui;

    QWidget* ownerWindow() override { return nullptr; }
    support::UserInterface& userInterface() override { return ui; }
    QString RunCommandLine(const QString& commandLine, bool preview) override {
        commandLines << commandLine;
        return run ? run(commandLine, preview) : QString();
    }
    void ConvertToScript(const QString&) override {}
    void ConverterToCommandLine(const QString&) override {}
    void showStatusMessage(const QString& text) override { statusMessages << text; }
};

} // namespace qv::workspace::testing
