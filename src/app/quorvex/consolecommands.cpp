// The display-free options of quorvex: translations, the dry run, version and help; console runs.
#include "app/quorvex/consolecommands.h"

#include "engine/commandline.h"
#include "engine/dispatcher.h"
#include "support/consoleuserinterface.h"
#include "support/filehelpers.h"
#include "support/paths.h"

#include <QFileInfo>

namespace qv::app {

using namespace qv::engine;
using namespace qv::support;

namespace {

// A runner that runs nothing: the dry run stops before the script host.
class NoRunner : public ScriptRunner {
public:
    QString runScript(const QString&, bool) override { return {}; }
};

int dryRun(const ParsedArguments& arguments, std::FILE* out, std::FILE* err) {
    ConsoleUserInterface ui(stdin, err, false);
    ui.setFixedAnswer(arguments.has(QStringLiteral("yes")) ? Answer::Yes : Answer::No);
    ScopedUserInterface scoped(ui);
    NoRunner runner;
    AssemblyOptions options;
    options.note = [err](const QString& note) { writeUtf8(err, note + QLatin1Char('\n')); };
    const Dispatcher dispatcher(ui, runner, options);
    const PreparedCommandLine prepared = dispatcher.prepare(arguments.commandLine);
    if (prepared.branch == Branch::Nothing) return 0;
    if (prepared.branch == Branch::Window) {
        writeUtf8(err, QStringLiteral(
                           "quorvex: this CommandLine opens the main window; no run script is assembled\n"));
        return 0;
    }
    writeUtf8(out, AssembleRunScript(prepared.text, ui, options).script);
    return 0;
}

int toCommandLine(const QString& file, std::FILE* out, std::FILE* err) {
    // The file may be named natively or in the system's "\" form.
    const QString path = QFileInfo::exists(file) ? toSystemPath(file) : file;
    if (!FileExists(path)) {
        writeUtf8(err, QStringLiteral("quorvex: no such file: %1\n").arg(terminalSafe(file)));
        return 1;
    }
    const QString script = ReadScriptFile(path);
    for (const InactiveLine& line : inactiveScriptLines(script))
        writeUtf8(err, QStringLiteral("quorvex: ") + inactiveLineNote(displayPath(path), line) +
                           QLatin1Char('\n'));
    writeUtf8(out, ScriptToCommandLine(script) + QLatin1Char('\n'));
    return 0;
}

} // namespace

std::optional<int> runConsoleOption(const ParsedArguments& arguments, std::FILE* out, std::FILE* err,
                                    const QList<OptionSpec>& options) {
    if (!arguments.error.isEmpty()) {
        writeUtf8(err, QStringLiteral("quorvex: %1 (see quorvex --help)\n").arg(arguments.error));
        return 2;
    }
    const QStringList modes = {QStringLiteral("help"), QStringLiteral("version"), QStringLiteral("to-script"),
                               QStringLiteral("to-commandline"), QStringLiteral("dry-run")};
    QStringList given;
    for (const QString& m : modes)
        if (arguments.has(m)) given << QStringLiteral("--") + m;
    if (given.size() > 1) {
        writeUtf8(err,
                  QStringLiteral("quorvex: %1 cannot be combined\n").arg(given.join(QStringLiteral(", "))));
        return 2;
    }
    if (arguments.has(QStringLiteral("yes")) && !arguments.has(QStringLiteral("dry-run"))) {
        writeUtf8(err, QStringLiteral("quorvex: --yes only goes with --dry-run\n"));
        return 2;
    }
    if (arguments.has(QStringLiteral("help"))) {
        writeUtf8(out, helpText(options));
        return 0;
    }
    if (arguments.has(QStringLiteral("version"))) {
        writeUtf8(out, applicationTitle() + QLatin1Char(' ') + AppVersionText() + QLatin1Char('\n'));
        return 0;
    }
    if (arguments.has(QStringLiteral("to-script"))) {
        writeUtf8(out, CommandLineToScript(arguments.commandLine) + QLatin1Char('\n'));
        return 0;
    }
    if (arguments.has(QStringLiteral("to-commandline")))
        return toCommandLine(arguments.commandLine, out, err);
    if (arguments.has(QStringLiteral("dry-run"))) return dryRun(arguments, out, err);
    return std::nullopt;
}

int runConsoleCommandLine(const QString& commandLine, ScriptRunner& runner, std::FILE* err) {
    ConsoleUserInterface ui;
    ScopedUserInterface scoped(ui);
    Dispatcher dispatcher(ui, runner);
    const DispatchOutcome outcome = dispatcher.startUp(commandLine);
    if (outcome.branch == Branch::Window || outcome.branch == Branch::Assembled) {
        writeUtf8(err, QStringLiteral("quorvex: no display is available\n"));
        return 2;
    }
    return 0;
}

} // namespace qv::app
