// The quorvex options that need no display, and a plain CommandLine run without windows.
#pragma once

#include "app/quorvex/arguments.h"
#include "engine/scriptrunner.h"

#include <cstdio>
#include <optional>

namespace qv::app {

// Runs the option the arguments name (--help, --version, --to-script, --to-commandline, --dry-run)
// and returns the exit code; nullopt when the arguments ask for a plain run. Results go to out,
// messages to err. Invalid arguments give exit code 2. options is the table --help lists.
std::optional<int> runConsoleOption(const ParsedArguments& arguments, std::FILE* out, std::FILE* err,
                                    const QList<OptionSpec>& options = knownOptions());

// A plain run of the program's CommandLine without windows, questions on the terminal. Returns the
// exit code: 0 after a run or nothing to do, 2 when the CommandLine asks for the main window.
int runConsoleCommandLine(const QString& commandLine, engine::ScriptRunner& runner, std::FILE* err);

} // namespace qv::app
