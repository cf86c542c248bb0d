// What panes and screens ask of the main window through the owner reference SetOwner hands them:
// the parent of their dialogs, the user interface, the one entry through which every run starts, the
// two conversions between the screens, and the status line.
#pragma once

#include "support/userinterface.h"

#include <QString>

class QWidget;

namespace qv::workspace {

class WorkspaceOwner {
public:
    virtual ~WorkspaceOwner() = default;

    // The window that parents dialogs and message boxes.
    virtual QWidget* ownerWindow() = 0;
    virtual support::UserInterface& userInterface() = 0;
    // Every run, check run and preview goes through here; the result is empty unless a preview failed.
    virtual QString RunCommandLine(const QString& commandLine, bool preview) = 0;
    // Puts the converted script into the editor and shows the scripting screen.
    virtual void ConvertToScript(const QString& commandLine) = 0;
    // Shows the command-line screen with the text.
    virtual void ConverterToCommandLine(const QString& commandLine) = 0;
    // A one-line message in the main window's status line (a file not added, an address missing).
    virtual void showStatusMessage(const QString& text) = 0;
    // The scripting screen's check run: a preview run (errors come back as text, time limit) that,
    // unlike a preview, may change files, since the user asked for it.
    virtual QString runCheck(const QString& commandLine) { return RunCommandLine(commandLine, true); }
    // True once the main window is closing (a run was stopped for it): callers skip what they would
    // show after the run.
    virtual bool isClosing() const { return false; }
};

} // namespace qv::workspace
