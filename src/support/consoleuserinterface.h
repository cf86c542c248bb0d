// The console user interface: message boxes and questions on stderr/stdin, no windows.
#pragma once

#include "support/userinterface.h"

#include <cstdio>

namespace qv::support {

// Messages go to stderr. A question reads its answer from stdin when both stdin and stderr are
// terminals; otherwise it takes "No" (or "Cancel" where there is no "No") and says so, so a batch
// run without a terminal never waits. Dialogs return nothing (cancelled). Window requests and the
// end of the program are recorded for the caller (the program's main) to act on.
class ConsoleUserInterface : public RecordingUserInterface {
public:
    ConsoleUserInterface();
    // For tests and the --dry-run option: questions read from in and messages go to out, and
    // interactive tells whether in is a terminal.
    ConsoleUserInterface(std::FILE* in, std::FILE* out, bool interactive);

    // Every question is answered with this answer instead of being asked (still printed).
    void setFixedAnswer(std::optional<Answer> answer) { m_fixedAnswer = answer; }

    Answer messageBox(const QString& text, const QString& title, Buttons buttons, Icon icon) override;
    QStringList openFileDialog(const QString& filter, const QString& defaultExt, const QString& initialFolder,
                               DialogFlags flags, int bufferLength) override;
    QString saveFileDialog(const QString& filter, const QString& defaultExt, const QString& initialFolder,
                           DialogFlags flags) override;
    QString browseForFolder(const QString& title, const QString& startFolder, bool newStyle,
                            bool newFolderButton, bool editBox) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;

private:
    std::optional<QString> readLine();

    std::FILE* m_in;
    std::FILE* m_out;
    bool m_interactive;
    std::optional<Answer> m_fixedAnswer;
};

// Writes text to the stream as UTF-8 and flushes it, so output reaches a pipe or file as it is written.
void writeUtf8(std::FILE* to, const QString& text);

} // namespace qv::support
