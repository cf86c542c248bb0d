// The user interface of the windowed program: Qt message boxes, file and folder dialogs, input box.
#pragma once

#include "support/userinterface.h"

#include <functional>

class QWidget;

namespace qv::workspace {

// Boxes and dialogs are modal and parented to the owner window (the main window) when one is set.
// The window requests go to the handlers the program sets (the main window's own operations); they
// are recorded as well, for a program that acts on them after the dispatch.
class QtUserInterface : public support::RecordingUserInterface {
public:
    struct WindowRequests {
        std::function<void()> showMainWindow;
        std::function<void(const QString&)> showCommandLineScreen;
        std::function<void()> endProgram;
    };

    explicit QtUserInterface(QWidget* owner = nullptr) : m_owner(owner) {}
    void setOwner(QWidget* owner) { m_owner = owner; }
    void setWindowRequests(WindowRequests requests) { m_requests = std::move(requests); }

    support::Answer messageBox(const QString& text, const QString& title, support::Buttons buttons,
                               support::Icon icon) override;
    QStringList openFileDialog(const QString& filter, const QString& defaultExt, const QString& initialFolder,
                               support::DialogFlags flags, int bufferLength) override;
    QString saveFileDialog(const QString& filter, const QString& defaultExt, const QString& initialFolder,
                           support::DialogFlags flags) override;
    QString browseForFolder(const QString& title, const QString& startFolder, bool newStyle,
                            bool newFolderButton, bool editBox) override;
    void showMainWindow() override;
    void showCommandLineScreen(const QString& text) override;
    void endProgram() override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;

private:
    QWidget* m_owner;
    WindowRequests m_requests;
};

// "Images|*.jpg;*.png|All Files|*.*" in the Qt form "Images (*.jpg *.png);;All Files (*.*)".
QString toQtFilter(const QString& filter);

// Lets ShellOpen hand documents and web addresses to the desktop (QDesktopServices).
void installDesktopOpener();

} // namespace qv::workspace
