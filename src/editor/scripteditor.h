// ScriptEditor: the logic of the script editor on a RichTextBox, with no view — the script document
// and its files, the command catalogue and completion, colouring, dynamic help and dynamic preview,
// undo and redo. The editor widget attaches a QTextEdit to the box and forwards its events here.
#pragma once

#include "editor/editortimer.h"
#include "editor/richtextbox.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace qv::support {
class UserInterface;
}

namespace qv::editor {

// The three comment lines a new script starts with, each ending in CR LF; date and time of when.
QString ScriptHeader(const QDateTime& when = QDateTime::currentDateTime());

// Where script dialogs open when "ScriptDirectory" is not set: the program folder's "scripts" folder,
// or when the program folder holds none, the installed sample scripts beside the data folder.
QString defaultScriptDirectory();

class ScriptEditor : public QObject {
    Q_OBJECT
public:
    // Works on box (kept alive by the caller). Start-up: CommentColor, the catalogue from the data
    // folder, a new script. timers defaults to Qt's.
    explicit ScriptEditor(RichTextBox& box, TimerFactory timers = {}, QObject* parent = nullptr);
    ~ScriptEditor() override;

    RichTextBox& box() { return m_box; }

    // The user interface whose dialogs and message boxes the editor shows (the owner's); null means
    // the process-wide one.
    void setUserInterface(support::UserInterface* ui) { m_ui = ui; }

    // --- document and files
    void NewScript();
    void LoadScript(); // "Load Script..."
    void SaveScript(); // "Save Script..."
    // What Load does with the chosen path: remembers its folder and opens it (also for a dropped file).
    void LoadScriptFile(const QString& path);
    void openScript(const QString& path);
    QString GetCommandLine(const QString& scriptPath, bool flag);
    void AddNewCommand(const QString& commandLine);
    void CreateFromCommandLine(const QString& commandLine);
    void RequestPreviewUpdate(bool force);
    // The hand-over to the command-line screen: raises ConverterToCommandLine.
    void ConvertToCommandLineView();
    // The editor's part of LoadInitSettings: the whole text plain black, then a colouring pass.
    void LoadInitSettings();
    // chkAuto clicked: toggles the auto-complete preference (unless the preferences are reloading),
    // saves and re-applies them, hides the completion list, recolours.
    void toggleAutoComplete();

    // --- catalogue and completion
    void LoadCommandCatalogue(const QString& commandsPath, const QString& errorsPath);
    // A command menu item (mnuCmds) with this tag clicked: inserts the tag on this line or a new one.
    void commandMenuClick(const QString& tag);
    void ScheduleCompletion();
    void InsertCompletion(const QString& prefix);
    void listDoubleClick();
    const QStringList& completionItems() const { return m_completionItems; }
    int completionIndex() const { return m_completionIndex; }
    void setCompletionIndex(int index);
    bool completionVisible() const { return m_completionVisible; }
    void hideCompletionList();

    // --- colouring
    void ColorizeScript(bool onlyIfChanged);

    // --- events of the text box (keys are Qt::Key codes)
    // Key down; returns false when the key is swallowed (neither typed nor moving the caret).
    bool keyDown(int key);
    void keyPress(); // a character key was typed
    void keyUp(int key);
    void click();
    void mouseDown();
    // Mouse button released: the right button asks for the context menu, any other recolours.
    void mouseUp(Qt::MouseButton button);
    void focusOut();

    // --- undo, redo, find
    bool Undo();
    bool Redo();
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    // Selects the next occurrence of text after the selection, from the top when none follows.
    bool findNext(const QString& text);

    // Members of the editor.
    QStringList CommandList;
    QStringList ErrorPatterns;
    QColor CommentColor;
    bool TextChanged = false;
    bool CompletionPending = false;
    bool SuppressCompletion = false;
    QString CompletionPrefix;
    QString LastHelpWord;
    QString LastPreviewCommandLine;
    // The caret line captured on every text change and click (the tag of tFind).
    QString caretLine() const { return m_caretLine; }

    OneShotTimer& tHelp() { return *m_tHelp; }
    OneShotTimer& tFind() { return *m_tFind; }
    OneShotTimer& tDoPreview() { return *m_tDoPreview; }

signals:
    void RequestPreview(const QString& commandLine);
    // Dynamic help: the word the reference pane is to find.
    void AutoFindRequested(const QString& word);
    void ConverterToCommandLine(const QString& commandLine);
    void completionListChanged();
    void contextMenuRequested();
    void focusRequested();

private:
    struct UndoState {
        QString text;
        int caret;
    };
    void onContentsChange(int position, int removed, int added);
    void textChangeEvent();
    void ScheduleHelpLookup();
    void helpTimer();
    void findTimer();
    void previewTimer();
    void pushUndo(UndoState state);
    // Replaces the whole text as one undoable step.
    void replaceText(const QString& text);
    void restore(const UndoState& state);
    // Undo and Redo: restores the last state of from and keeps the current one in to.
    bool stepHistory(std::vector<UndoState>& from, std::vector<UndoState>& to);
    bool fxSelected() const;
    void deleteSelection();
    support::UserInterface& ui();
    QString scriptDirectory() const;

    RichTextBox& m_box;
    support::UserInterface* m_ui = nullptr;
    std::unique_ptr<OneShotTimer> m_tHelp, m_tFind, m_tDoPreview;
    QString m_caretLine;
    QStringList m_completionItems;
    int m_completionIndex = -1;
    bool m_completionVisible = false;
    bool m_formatting = false; // a colouring pass is changing formats
    bool m_restoring = false;  // the text is being replaced by the editor itself
    QString m_lastText;        // the text as of the last change
    std::vector<UndoState> m_undo, m_redo;
    bool m_typing = false; // the last change typed one character (a run of them undoes as one)
    int m_typingEnd = -1;
};

} // namespace qv::editor
