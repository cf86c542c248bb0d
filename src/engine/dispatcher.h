// The dispatcher through which every run starts, and the start-up routine.
#pragma once

#include "engine/runscriptassembler.h"
#include "engine/scriptrunner.h"
#include "support/userinterface.h"

#include <QString>

namespace qv::engine {

// How a dispatch ended.
enum class Branch {
    Nothing,   // the text was "/exit": nothing shown, nothing run
    Window,    // the main window (and perhaps the command-line screen) was shown, nothing run
    Assembled, // a run script was assembled but not run ("/showscriptwindow" with "/scriptfile:")
    Run,       // the run script was run
};

struct DispatchOutcome {
    QString result; // the run result: empty, or a preview run's error summary
    Branch branch = Branch::Nothing;
    bool ended = false; // the text held "/exit": the program was told to end after the run
    // The CommandLine named photos ("/files:", "/folder:", "/folderall:") but none of them matched:
    // the run processed nothing.
    bool nothingMatched = false;
};

// What a dispatch makes of a CommandLine before anything is shown or run.
struct PreparedCommandLine {
    QString text;                    // includes expanded, outer quotes and CR LF pairs removed
    Branch branch = Branch::Nothing; // Nothing, Window or Run (the processing branch)
};

class Dispatcher {
public:
    // Include expansion stops after this many expansions or once the text is larger; every include
    // option left is then dropped as if its file were missing. This bounds self-including files.
    static constexpr int MaxIncludeExpansions = 64;
    static constexpr qsizetype MaxExpandedLength = 1024 * 1024;

    Dispatcher(support::UserInterface& ui, ScriptRunner& runner, AssemblyOptions options = {});

    // Expands includes and decides the branch; shows and runs nothing.
    PreparedCommandLine prepare(const QString& commandLine) const;

    // The whole dispatch: prepare, then the window or the processing branch.
    DispatchOutcome dispatch(const QString& commandLine, bool preview);

    // The dispatcher entry every caller uses: the run result.
    QString RunCommandLine(const QString& commandLine, bool preview) {
        return dispatch(commandLine, preview).result;
    }

    // The start-up routine: the argument string "/exit" (trimmed, any case) ends at once, anything
    // else is dispatched without preview.
    DispatchOutcome startUp(const QString& arguments);

private:
    support::UserInterface& m_ui;
    ScriptRunner& m_runner;
    AssemblyOptions m_options;
};

} // namespace qv::engine
