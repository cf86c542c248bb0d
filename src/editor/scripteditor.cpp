// The script editor's logic: the operations and event rules of the editor on its rich-text box.
#include "editor/scripteditor.h"

#include "editor/catalogue.h"
#include "editor/colorizer.h"
#include "engine/commandline.h"
#include "files/atomicfile.h"
#include "support/automationprefs.h"
#include "support/filehelpers.h"
#include "support/paths.h"
#include "support/settingsstore.h"
#include "support/userinterface.h"

#include <QDir>
#include <QLocale>
#include <QTextCursor>
#include <QTextDocument>

namespace qv::editor {

namespace {

// The title as the script header writes it (without the blank of the application title).
const QString HeaderTitle = QStringLiteral("Quorvex 3 ScriptingEdition");
const QString CrLf = QStringLiteral("\r\n");
const QString Fx = QStringLiteral("fx");

// Strips blanks only; tabs and line breaks stay, unlike with QString::trimmed(). For text of
// nothing but blanks, from runs up to to and the result is empty.
QString trimBlanks(const QString& text) {
    qsizetype from = 0, to = text.size();
    while (from < to && text[from] == QLatin1Char(' '))
        ++from;
    while (to > from && text[to - 1] == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

// Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter, so both have
// to be tested.
bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

QString ScriptHeader(const QDateTime& when) {
    const QLocale locale = QLocale::system();
    return QStringLiteral("//") + HeaderTitle + QStringLiteral(" 'Script File'") + CrLf +
           QStringLiteral("//Created With: ") + HeaderTitle + QStringLiteral(" v.") +
           support::AppVersionText() + QStringLiteral(" On: ") +
           locale.toString(when.date(), QLocale::ShortFormat) + QStringLiteral(" - ") +
           locale.toString(when.time(), QLocale::ShortFormat) + CrLf +
           QStringLiteral("//Script Name: Unknown") + CrLf;
}

// When neither folder exists the result is still the one beside the program, so callers may get a
// path that is not there.
QString defaultScriptDirectory() {
    const QString beside = support::programFolder() + QStringLiteral("scripts");
    if (support::DirExists(beside)) return beside;
    const QString installed = support::toSystemPath(support::scriptsFolder());
    return support::DirExists(installed) ? installed : beside;
}

ScriptEditor::ScriptEditor(RichTextBox& box, TimerFactory timers, QObject* parent)
    : QObject(parent), m_box(box) {
    if (!timers) timers = qtTimerFactory();
    m_tHelp = timers(200, [this] { helpTimer(); });
    m_tFind = timers(200, [this] { findTimer(); });
    m_tDoPreview = timers(500, [this] { previewTimer(); });
    // Undo and redo are the editor's own: the document's stack would also record every colouring pass.
    m_box.document()->setUndoRedoEnabled(false);
    // The document reports its changes only once it has a layout; a view gives it one, a box alone not.
    m_box.document()->documentLayout();
    connect(m_box.document(), &QTextDocument::contentsChange, this, &ScriptEditor::onContentsChange);
    m_lastText = m_box.plainText();
    CommentColor = DefaultCommentColor;
    const QString data = support::programFolder() + QStringLiteral("data\\");
    // CommentColor and the catalogue have to be in place before NewScript, whose colouring pass
    // uses them.
    LoadCommandCatalogue(data + QStringLiteral("commands.txt"), data + QStringLiteral("errors.txt"));
    NewScript();
    // NewScript recorded the box's earlier content as an undo step. Dropping it makes the new
    // script the point Undo cannot go behind.
    m_undo.clear();
}

ScriptEditor::~ScriptEditor() = default;

support::UserInterface& ScriptEditor::ui() {
    return m_ui ? *m_ui : support::userInterface();
}

// Read from the settings on each call, so the folder remembered by a load or save applies to the
// next dialog.
QString ScriptEditor::scriptDirectory() const {
    return support::ReadSetting(QStringLiteral("Settings"), QStringLiteral("ScriptDirectory"),
                                defaultScriptDirectory())
        .toString();
}

// --- document and files

void ScriptEditor::pushUndo(UndoState state) {
    // Each step keeps a whole text; a bound keeps a long session's memory in check.
    constexpr size_t MaxUndoSteps = 1000;
    if (m_undo.size() >= MaxUndoSteps) m_undo.erase(m_undo.begin());
    m_undo.push_back(std::move(state));
    // A new change makes the undone states unreachable. stepHistory therefore pushes onto the
    // stacks directly; going through here, Undo would wipe the redo steps it is building.
    m_redo.clear();
}

// m_restoring mutes onContentsChange while the box takes the text, so the work done there is
// repeated here by hand: one undo step, m_lastText and textChangeEvent. The step has to be pushed
// first, while m_lastText and the caret still belong to the old text.
void ScriptEditor::replaceText(const QString& text) {
    pushUndo({m_lastText, m_box.SelStart()});
    m_typing = false;
    m_restoring = true;
    m_box.setText(text);
    m_restoring = false;
    // Read back from the box instead of copied from text, because onContentsChange compares with
    // plainText(), whose form may differ from the string passed in.
    m_lastText = m_box.plainText();
    textChangeEvent();
}

void ScriptEditor::NewScript() {
    replaceText(ScriptHeader());
    m_box.setSelStart(m_box.textLength());
    ColorizeScript(false);
}

// A path with no file leaves the text and the undo steps alone and only recolours. An opened
// script is an undoable step, so Undo brings back the one before it.
void ScriptEditor::openScript(const QString& path) {
    if (support::FileExists(path)) replaceText(support::ReadScriptFile(path));
    ColorizeScript(false);
}

void ScriptEditor::LoadScript() {
    QString path;
    {
        support::ScopedUserInterface scoped(ui());
        path = support::OpenFileDialog(QStringLiteral("Quorvex 3 Script Files|*.qv3|All Files|*.*"),
                                       QStringLiteral("qv3"), scriptDirectory(), support::NoDialogFlags, 255);
    }
    LoadScriptFile(path);
}

void ScriptEditor::LoadScriptFile(const QString& path) {
    // Ends here for an empty path or a missing file, before the remembered folder is changed.
    if (path.isEmpty() || !support::FileExists(path)) return;
    support::WriteSetting(QStringLiteral("Settings"), QStringLiteral("ScriptDirectory"),
                          support::SplitPath(path, 1));
    openScript(path);
}

void ScriptEditor::SaveScript() {
    support::ScopedUserInterface scoped(ui());
    const QString path = support::SaveFileDialog(QStringLiteral("*.qv3|*.qv3"), QStringLiteral("qv3"),
                                                 scriptDirectory(), support::NoDialogFlags);
    if (!path.isEmpty()) {
        // The file is replaced only by a complete new one; the folder is remembered once it is saved.
        try {
            support::WriteTextFile(path, m_box.Text());
            support::WriteSetting(QStringLiteral("Settings"), QStringLiteral("ScriptDirectory"),
                                  support::SplitPath(path, 1));
            ui().messageBox(
                QStringLiteral("Script: ") + support::SplitPath(path, 2) + QStringLiteral(" has been saved."),
                QStringLiteral("Save Complete"), support::Buttons::Ok, support::Icon::Information);
        } catch (const files::AtomicWriteError& error) {
            ui().messageBox(QStringLiteral("Script: ") + support::SplitPath(path, 2) +
                                QStringLiteral(" could not be saved: ") +
                                QString::fromLocal8Bit(error.what()),
                            QStringLiteral("Save Failed"), support::Buttons::Ok, support::Icon::Critical);
        }
    }
    // Runs after a cancelled or failed save too; colouring does not depend on the outcome.
    ColorizeScript(false);
}

// Not a plain query when scriptPath names an existing file: that script replaces the editor's text
// first. With an empty path the current text is converted.
QString ScriptEditor::GetCommandLine(const QString& scriptPath, bool) {
    if (!scriptPath.isEmpty() && support::FileExists(scriptPath)) openScript(scriptPath);
    return engine::ScriptToCommandLine(m_box.Text());
}

// Works through a cursor of its own at the end of the document, not at the user's caret. The
// insertion reaches onContentsChange like typed text and so gets its undo step there.
void ScriptEditor::AddNewCommand(const QString& commandLine) {
    QTextCursor end(m_box.document());
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral("\n") +
                   support::withCrLfLineBreaks(commandLine).replace(CrLf, QLatin1String("\n")));
    ColorizeScript(false);
}

void ScriptEditor::CreateFromCommandLine(const QString& commandLine) {
    NewScript();
    // The header and the converted lines replace the old script as one undoable step.
    replaceText(m_box.Text() + engine::CommandLineToScript(commandLine));
    // NewScript and replaceText each pushed a step, so the stack ends in old script, bare header.
    // Removing the header leaves the old script on top, and one Undo returns to it.
    m_undo.pop_back();
    m_box.setSelStart(m_box.textLength());
    ColorizeScript(false);
}

// With force, the preference, the check for an unchanged command line and the replacement in the
// sent text are all bypassed.
void ScriptEditor::RequestPreviewUpdate(bool force) {
    if (!force && !support::automationPrefs().DynamicPreview) {
        emit RequestPreview(QStringLiteral("none"));
        return;
    }
    const QString commandLine = GetCommandLine(QString(), false);
    if (commandLine == LastPreviewCommandLine && !force) return;
    // Keeps the command line as it was before the replacement below, so that the next comparison
    // is between like and like.
    LastPreviewCommandLine = commandLine;
    QString sent = commandLine;
    // Works on the copy: "/fx.msgdisplay Hi" is sent as "/msghide...Hi", the blank after the
    // command being part of what is replaced.
    if (!force) sent.replace(QStringLiteral("/fx.msgdisplay "), QStringLiteral("/msghide..."));
    emit RequestPreview(sent);
}

void ScriptEditor::ConvertToCommandLineView() {
    emit ConverterToCommandLine(QStringLiteral("/files:nofiles ") + GetCommandLine(QString(), false));
}

void ScriptEditor::LoadInitSettings() {
    m_box.freezeRedraw(true);
    QTextCursor all(m_box.document());
    all.select(QTextCursor::Document);
    // Qt reports format changes through contentsChange as well; the flag makes onContentsChange
    // return before it fetches and compares the whole text.
    m_formatting = true;
    all.mergeCharFormat(styleFormat(ScriptStyle::Plain, CommentColor));
    m_formatting = false;
    m_box.freezeRedraw(false);
    ColorizeScript(false);
}

void ScriptEditor::toggleAutoComplete() {
    if (!support::PrefsReloading()) {
        // Has to be a reference: the toggle must land in the shared preferences, which are saved
        // below.
        bool& autoComplete = support::automationPrefs().AutoComplete;
        autoComplete = !autoComplete;
    }
    support::SaveAutomationPrefs();
    hideCompletionList();
    ColorizeScript(false);
}

// --- catalogue and completion

void ScriptEditor::LoadCommandCatalogue(const QString& commandsPath, const QString& errorsPath) {
    // The editor:: qualifier reaches the free function; without it the name would resolve to this
    // member.
    const CommandCatalogue catalogue = editor::LoadCommandCatalogue(commandsPath, errorsPath);
    CommandList = catalogue.CommandList;
    ErrorPatterns = catalogue.ErrorPatterns;
}

void ScriptEditor::commandMenuClick(const QString& tag) {
    const QString line = trimBlanks(GetCaretLineInfo(m_box, 8).toString());
    // Replaces the selection, or inserts at the caret. A caret line holding only blanks takes the
    // tag directly, any other gets a line break first.
    m_box.setSelText(line.isEmpty() ? tag + QLatin1Char(' ') : CrLf + tag + QLatin1Char(' '));
}

void ScriptEditor::ScheduleCompletion() {
    if (!support::automationPrefs().AutoComplete) return;
    // The flag is good for one request: it is cleared here or in helpTimer, whichever meets it
    // first.
    if (SuppressCompletion) {
        SuppressCompletion = false;
        return;
    }
    // A running timer is not restarted, so the list comes 200 ms after the first key of a burst
    // and not after the last.
    if (!m_tHelp->isActive()) m_tHelp->start();
}

// Works on the caret line stored by ScheduleHelpLookup, not on the live one. Completion applies
// only while the line is an unfinished command name: it starts with "fx." in any case and has no
// blank yet.
void ScriptEditor::helpTimer() {
    const QString line = m_caretLine;
    if (line.left(3).compare(QLatin1String("fx."), Qt::CaseInsensitive) != 0 ||
        line.contains(QLatin1Char(' '))) {
        hideCompletionList();
        CompletionPending = false;
    } else if (SuppressCompletion) {
        SuppressCompletion = false;
    } else {
        m_completionItems.clear();
        for (const QString& entry : CommandList)
            if (entry.startsWith(line, Qt::CaseInsensitive)) m_completionItems << entry;
        // No entry is chosen yet; InsertCompletion turns -1 into the first one.
        m_completionIndex = -1;
        if (!m_completionItems.isEmpty()) {
            m_completionVisible = true;
            emit completionListChanged();
            // Up to 25 matches, the first is proposed in the text. From 26 on only the list is
            // shown and the text stays as typed.
            if (m_completionItems.size() < 26)
                InsertCompletion(line);
            else
                CompletionPending = false;
        } else {
            hideCompletionList();
            CompletionPending = false;
        }
        emit completionListChanged();
    }
    // ScheduleCompletion starts only an inactive timer, so every branch has to end up here.
    m_tHelp->stop();
}

// Inserts the rest of the chosen entry and selects it, so that further typing replaces it. With
// prefix "fx.re" and entry "fx.resize", "size " goes in at the caret and its 5 characters are
// selected. On Up or Down the earlier proposal is still selected and is replaced the same way.
void ScriptEditor::InsertCompletion(const QString& prefix) {
    if (m_completionItems.isEmpty()) return;
    const int start = m_box.SelStart();
    if (m_completionIndex < 0 || m_completionIndex >= m_completionItems.size()) m_completionIndex = 0;
    QString insertion = m_completionItems[m_completionIndex];
    insertion.remove(prefix, Qt::CaseInsensitive);
    insertion += QLatin1Char(' ');
    // Kept for keyDown, which needs the typed part again to propose a neighbouring entry.
    CompletionPrefix = prefix;
    m_box.setSelText(insertion);
    m_box.setSelStart(start);
    m_box.setSelLength(static_cast<int>(insertion.size()));
    // Tells keyDown that the selection is a proposal and not the user's own, and holds back the
    // recolouring in keyUp.
    CompletionPending = true;
    emit completionListChanged();
}

void ScriptEditor::listDoubleClick() {
    if (m_completionIndex >= 0 && m_completionIndex < m_completionItems.size()) {
        QString typed = GetCaretLineInfo(m_box, 8).toString();
        const QString selected = m_box.SelText();
        // The caret line includes a proposal still selected in it. From "fx.resize " with "size "
        // selected, "fx.re" remains as typed.
        if (!selected.isEmpty()) typed.remove(selected);
        const QString entry = m_completionItems[m_completionIndex];
        // A line with a blank already has its command and is left alone. An empty line passes,
        // since any entry contains the empty string, and receives the whole entry.
        if (!typed.contains(QLatin1Char(' ')) && entry.contains(typed, Qt::CaseInsensitive)) {
            QString rest = entry;
            if (!typed.isEmpty()) rest.remove(typed, Qt::CaseInsensitive);
            m_box.setSelText(rest + QLatin1Char(' '));
        }
    }
    hideCompletionList();
    emit focusRequested();
}

void ScriptEditor::setCompletionIndex(int index) {
    // Stored unchecked and without a signal. The users of the index check it: InsertCompletion
    // falls back to the first entry, listDoubleClick does nothing.
    m_completionIndex = index;
}

void ScriptEditor::hideCompletionList() {
    // Signals only a real change. The items, the index and CompletionPending are kept; helpTimer
    // and keyDown reset the latter themselves.
    if (!m_completionVisible) return;
    m_completionVisible = false;
    emit completionListChanged();
}

// --- colouring

void ScriptEditor::ColorizeScript(bool onlyIfChanged) {
    // With colouring off this returns before TextChanged is cleared and before the preview
    // request, so the change stays marked for a later pass.
    if ((onlyIfChanged && !TextChanged) || !support::automationPrefs().Colorize) return;
    RequestPreviewUpdate(false);
    m_box.freezeRedraw(true);
    m_formatting = true;
    applyScriptStyles(m_box.document(), computeScriptStyles(m_box.plainText(), CommandList, ErrorPatterns),
                      CommentColor);
    m_formatting = false;
    m_box.freezeRedraw(false);
    TextChanged = false;
}

// --- events

void ScriptEditor::onContentsChange(int position, int removed, int added) {
    // Changes made by the editor itself are skipped: formats leave the text as it is, and
    // replaceText and restore do their own bookkeeping.
    if (m_formatting || m_restoring) return;
    const QString text = m_box.plainText();
    if (text == m_lastText) return; // formats only
    // Characters typed one after another on a line undo as one step; a line break starts the next.
    const bool typedOne =
        removed == 0 && added == 1 && position < text.size() && text[position] != QLatin1Char('\n');
    // Typing "abc" at 10 pushes one step for "a"; "b" at 11 and "c" at 12 continue at m_typingEnd
    // and join it. A deletion or a moved caret breaks the run. The stored caret lies behind the
    // removed part in the old text: 3 characters removed at 10 give 13.
    if (!(typedOne && m_typing && position == m_typingEnd)) pushUndo({m_lastText, position + removed});
    m_typing = typedOne;
    m_typingEnd = position + added;
    m_lastText = text;
    textChangeEvent();
}

void ScriptEditor::textChangeEvent() {
    TextChanged = true;
    ScheduleHelpLookup();
}

void ScriptEditor::ScheduleHelpLookup() {
    // Stored even when no lookup starts, because helpTimer reads it too.
    m_caretLine = GetCaretLineInfo(m_box, 8).toString();
    if (m_caretLine.size() > 2 && !m_tFind->isActive()) m_tFind->start();
}

void ScriptEditor::findTimer() {
    const QString line = m_caretLine;
    if (line.size() >= 5) {
        const QString word = line.section(QLatin1Char(' '), 0, 0);
        // Asks once per word: while arguments are typed after "fx.resize" the first word stays the
        // same. Other words are remembered as well, so returning to a command looks it up again.
        if (word != LastHelpWord) {
            LastHelpWord = word;
            if (word.contains(QLatin1String("fx."), Qt::CaseInsensitive) && word.size() > 4)
                emit AutoFindRequested(word);
        }
    }
    m_tFind->stop();
}

void ScriptEditor::previewTimer() {
    RequestPreviewUpdate(false);
    m_tDoPreview->stop();
}

bool ScriptEditor::fxSelected() const {
    // The "fx" that keyUp places on a new line is recognised by the selected text alone; no flag
    // marks it.
    return m_box.SelText() == Fx;
}

void ScriptEditor::deleteSelection() {
    m_box.setSelText(QString());
}

bool ScriptEditor::keyDown(int key) {
    // Typed characters take the format at the caret. Outside a comment it is set back to plain
    // black, so that a command's colour does not run on into new text before the next pass.
    if (m_box.SelColor() != CommentColor) {
        m_formatting = true;
        m_box.setSelColor(QColor(Qt::black));
        m_box.setSelBold(false);
        m_formatting = false;
    }
    const bool completionKey = key == Qt::Key_Space || isEnter(key) || key == Qt::Key_Tab ||
                               key == Qt::Key_Backspace || key == Qt::Key_Up || key == Qt::Key_Down;
    // Without a selection there is no proposal left to act on, and the key is handled as an
    // ordinary one below.
    if (completionKey && m_box.SelLength() > 0 && CompletionPending) {
        const auto accept = [this] { m_box.setSelStart(m_box.SelStart() + m_box.SelLength()); };
        if (key == Qt::Key_Space || key == Qt::Key_Tab) {
            accept();
            CompletionPending = false;
            ColorizeScript(true);
            // Swallowed, because the accepted proposal already ends in a blank.
            return false;
        }
        if (key == Qt::Key_Backspace) {
            deleteSelection();
            ScheduleCompletion();
            // The key goes on to the box, so the proposal and the last typed character both go:
            // "fx.re" with "size " proposed becomes "fx.r".
            return true;
        }
        if (isEnter(key)) {
            accept();
            hideCompletionList();
            CompletionPending = false;
            ScheduleCompletion();
            ColorizeScript(true);
            // Passed on, so that the line break follows the accepted command.
            return true;
        }
        // Up or Down: the neighbouring entry replaces the proposed one.
        SuppressCompletion = true;
        const int count = static_cast<int>(m_completionItems.size());
        if (count > 0) {
            const int step = key == Qt::Key_Down ? 1 : -1;
            // Adding count keeps the remainder from going negative: of 5 entries, Up from 0 gives
            // (0 - 1 + 5) % 5 = 4, and Down from 4 gives 10 % 5 = 0.
            m_completionIndex = ((m_completionIndex < 0 ? 0 : m_completionIndex) + step + count) % count;
            InsertCompletion(CompletionPrefix);
        }
        // Swallowed, or the caret would leave the line and the proposal.
        return false;
    }
    if (isEnter(key)) {
        ScheduleCompletion();
    } else if (key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_Left) {
        // Moving away without typing a command removes the unused "fx".
        if (fxSelected()) deleteSelection();
    } else if (key == Qt::Key_Period) {
        if (fxSelected()) {
            // The caret goes behind "fx", so the period completes it to "fx."; typed over the
            // selection, it would replace it.
            m_box.setSelStart(m_box.SelStart() + m_box.SelLength());
            ScheduleCompletion();
        }
    } else if (key != Qt::Key_Space && key != Qt::Key_Tab && key != Qt::Key_Backspace &&
               key != Qt::Key_Right) {
        ScheduleCompletion();
    }
    return true;
}

void ScriptEditor::keyPress() {
    // Stopped first so that each key restarts the 500 ms: the preview follows the last key of a
    // burst, unlike the other two timers.
    m_tDoPreview->stop();
    m_tDoPreview->start();
}

void ScriptEditor::keyUp(int key) {
    // Recolours once a word or line is finished, but not while a proposal or the "fx" is selected.
    if (!CompletionPending &&
        (key == Qt::Key_Space || isEnter(key) || key == Qt::Key_Up || key == Qt::Key_Down) && !fxSelected())
        ColorizeScript(true);
    // Done on release, when the line break is already in the text. The "fx" is left selected: a
    // period keeps it, another character typed replaces it.
    if (isEnter(key) && support::automationPrefs().AutoComplete) {
        const int at = m_box.SelStart();
        m_box.setSelText(Fx);
        m_box.setSelStart(at);
        m_box.setSelLength(2);
    }
}

void ScriptEditor::click() {
    hideCompletionList();
    ScheduleHelpLookup();
}

void ScriptEditor::mouseDown() {
    // Done on the press, while the "fx" is still selected; a click would drop the selection and
    // leave it in the script.
    if (fxSelected()) deleteSelection();
}

void ScriptEditor::mouseUp(Qt::MouseButton button) {
    if (button == Qt::RightButton)
        emit contextMenuRequested();
    else
        ColorizeScript(true);
}

void ScriptEditor::focusOut() {
    if (fxSelected()) deleteSelection();
}

// --- undo, redo, find

void ScriptEditor::restore(const UndoState& state) {
    // The same steps as in replaceText but without pushUndo, as stepHistory has already moved the
    // states between the stacks.
    m_restoring = true;
    m_box.setText(state.text);
    m_restoring = false;
    m_lastText = m_box.plainText();
    m_typing = false;
    // Set before textChangeEvent, which reads the line the caret is on.
    m_box.setSelStart(state.caret);
    textChangeEvent();
    ColorizeScript(false);
}

bool ScriptEditor::Undo() {
    return stepHistory(m_undo, m_redo);
}

bool ScriptEditor::Redo() {
    return stepHistory(m_redo, m_undo);
}

// With undo steps A, B and current text C, Undo restores B and leaves A to undo and C to redo. An
// empty stack changes nothing and returns false.
bool ScriptEditor::stepHistory(std::vector<UndoState>& from, std::vector<UndoState>& to) {
    if (from.empty()) return false;
    // A copy, since pop_back destroys the element.
    const UndoState state = from.back();
    from.pop_back();
    // Has to come before restore, which overwrites m_lastText and the caret.
    to.push_back({m_lastText, m_box.SelStart()});
    restore(state);
    return true;
}

bool ScriptEditor::findNext(const QString& text) {
    if (m_box.Find(text, m_box.SelStart() + m_box.SelLength()) >= 0) return true;
    // Starting again from the top can find the current selection itself when it is the only
    // occurrence; that counts as found.
    return m_box.Find(text, 0) >= 0;
}

} // namespace qv::editor
