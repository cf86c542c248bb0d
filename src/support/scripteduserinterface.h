// The scripted user-interface test double: answers queued by a test, every call recorded.
#pragma once

#include "support/userinterface.h"

#include <QList>
#include <QQueue>

namespace qv::support {

// Records every call with its arguments and plays back queued answers. Without a queued answer a
// message box answers No (Yes/No sets), Cancel (sets with Cancel) or Ok, a dialog is cancelled and
// an input box is cancelled. Never blocks and never opens a window.
class ScriptedUserInterface : public UserInterface {
public:
    struct Call {
        QString kind; // "messageBox", "openFileDialog", "saveFileDialog", "browseForFolder",
                      // "showMainWindow", "showCommandLineScreen", "endProgram", "inputBox"
        QStringList args;
        Buttons buttons = Buttons::Ok;
        Icon icon = Icon::None;
        DialogFlags flags = NoDialogFlags;
    };

    void queueAnswer(Answer answer) { m_answers.enqueue(answer); }
    void queueFiles(const QStringList& files) { m_files.enqueue(files); }
    void queueFolder(const QString& folder) { m_folders.enqueue(folder); }
    void queueInput(std::optional<QString> text) { m_inputs.enqueue(text); }

    const QList<Call>& calls() const { return m_calls; }
    // The calls of one kind, in order.
    QList<Call> callsOf(const QString& kind) const;
    bool called(const QString& kind) const { return !callsOf(kind).isEmpty(); }
    void clear();

    Answer messageBox(const QString& text, const QString& title, Buttons buttons, Icon icon) override;
    QStringList openFileDialog(const QString& filter, const QString& defaultExt, const QString& initialFolder,
                               DialogFlags flags, int bufferLength) override;
    QString saveFileDialog(const QString& filter, const QString& defaultExt, const QString& initialFolder,
                           DialogFlags flags) override;
    QString browseForFolder(const QString& title, const QString& startFolder, bool newStyle,
                            bool newFolderButton, bool editBox) override;
    void showMainWindow() override;
    void showCommandLineScreen(const QString& text) override;
    void endProgram() override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;

private:
    QList<Call> m_calls;
    QQueue<Answer> m_answers;
    QQueue<QStringList> m_files;
    QQueue<QString> m_folders;
    QQueue<std::optional<QString>> m_inputs;
};

} // namespace qv::support
