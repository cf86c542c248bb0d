// The user-interface interface: message boxes, dialogs and window requests that the core calls.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace qv::support {

// Button sets of a message box.
enum class Buttons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };

// The icon a message box shows.
enum class Icon { None, Critical, Question, Exclamation, Information };

// What the user answered.
enum class Answer { Ok, Cancel, Abort, Retry, Ignore, Yes, No };

// Options of the open-file and save-file dialogs (a bit set).
enum DialogFlag : unsigned {
    NoDialogFlags = 0,
    AllowMultiSelect = 1u << 0, // several files at once
    ExplorerStyle = 1u << 1,
    LongNames = 1u << 2,
    NoDereferenceLinks = 1u << 3, // a chosen link is returned as itself, not its target
    CreatePrompt = 1u << 4,       // offer to create a file that does not exist
    HideReadOnly = 1u << 5,       // no read-only check box
    OverwritePrompt = 1u << 6,    // ask before a save overwrites a file
    FileMustExist = 1u << 7,
};
using DialogFlags = unsigned;

// Everything the headless core asks of the user or of the windows goes through this interface.
// Implementations: the Qt windows, the console (ConsoleUserInterface) and the scripted test double
// (ScriptedUserInterface); the first two record the window requests (RecordingUserInterface). Paths passed in
// and returned are native paths ("/home/me/a.jpg"); the file helpers convert to and from the system's "\"
// form.
class UserInterface {
public:
    virtual ~UserInterface() = default;

    // Shows a message box and returns the answer. An empty title means the application title.
    virtual Answer messageBox(const QString& text, const QString& title, Buttons buttons, Icon icon) = 0;

    // The open-file dialog. filter holds description and pattern list pairs, all parts separated by
    // "|". Returns the chosen files (several only with AllowMultiSelect), empty when cancelled.
    virtual QStringList openFileDialog(const QString& filter, const QString& defaultExt,
                                       const QString& initialFolder, DialogFlags flags, int bufferLength) = 0;

    // The save-file dialog; returns the chosen file or empty text when cancelled.
    virtual QString saveFileDialog(const QString& filter, const QString& defaultExt,
                                   const QString& initialFolder, DialogFlags flags) = 0;

    // The folder dialog; returns the chosen folder or empty text when cancelled.
    virtual QString browseForFolder(const QString& title, const QString& startFolder, bool newStyle,
                                    bool newFolderButton, bool editBox) = 0;

    // Shows the main window (already visible when a screen is the caller).
    virtual void showMainWindow() = 0;

    // Puts text into the command-line screen's text box and brings that screen to the front.
    virtual void showCommandLineScreen(const QString& text) = 0;

    // Ends the program at once. Implementations may return (the console one records the request);
    // a caller returns without doing further work after calling it.
    virtual void endProgram() = 0;

    // Asks for a line of text; nullopt when cancelled.
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                            const QString& defaultText) = 0;
};

// A user interface that records the window requests, for a caller (the program's main) that acts on
// them after the script or command that made them has returned. Showing the command-line screen
// shows the main window as well.
class RecordingUserInterface : public UserInterface {
public:
    void showMainWindow() override { m_mainWindowRequested = true; }
    void showCommandLineScreen(const QString& text) override {
        m_mainWindowRequested = true;
        m_commandLineScreenText = text;
    }
    void endProgram() override { m_endRequested = true; }

    bool mainWindowRequested() const { return m_mainWindowRequested; }
    bool endRequested() const { return m_endRequested; }
    const QString& commandLineScreenText() const { return m_commandLineScreenText; }

private:
    bool m_mainWindowRequested = false;
    bool m_endRequested = false;
    QString m_commandLineScreenText;
};

// The process-wide user interface used by routines that have no other way to reach one (SplitPath's
// error message, the dialog helpers). Never null: until a program sets its own, it is a console
// implementation. The caller keeps ownership of what it sets; passing nullptr restores the console one.
// Returns the one set before (nullptr for the console default).
UserInterface* setUserInterface(UserInterface* ui);
UserInterface& userInterface();

// Sets a user interface as the process-wide one for the lifetime of this object, then restores the
// one before.
class ScopedUserInterface {
public:
    explicit ScopedUserInterface(UserInterface& ui) : m_previous(setUserInterface(&ui)) {}
    ~ScopedUserInterface() { setUserInterface(m_previous); }
    ScopedUserInterface(const ScopedUserInterface&) = delete;
    ScopedUserInterface& operator=(const ScopedUserInterface&) = delete;

private:
    UserInterface* m_previous;
};

} // namespace qv::support
