// The whole quorvex program: options, console or windowed mode, the script host and the exit status.
#pragma once

#include "app/quorvex/arguments.h"

#include <QList>

namespace qv::app {

// The parser's options plus those of the running program (--console, --list-formats).
const QList<OptionSpec>& programOptions();

// Exit status: 0 when the run finished (or nothing was to be done, or the main window was closed), 1
// when a script error was reported, 2 for unusable arguments, a CommandLine whose photos all matched
// nothing, or the main window asked for where no window can be seen (console mode, the offscreen
// platform); 128 + the signal after Ctrl+C (130) or SIGTERM (143).
int runProgram(int argc, char* argv[]);

} // namespace qv::app
