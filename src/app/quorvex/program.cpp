// The program's run: picks console or windowed mode, sets up the user interface, the progress window,
// the script host and Ctrl+C, dispatches the CommandLine and turns the outcome into the exit status.
#include "app/quorvex/program.h"

#include "app/quorvex/batchrun.h"
#include "app/quorvex/consolecommands.h"
#include "app/quorvex/displayprobe.h"
#include "app/quorvex/interruptwatcher.h"
#include "app/quorvex/runfrontend.h"
#include "app/quorvex/terminalpaths.h"

#include "effects/clsqveffects.h"
#include "effects/engineobject.h"
#include "effects/undoneed.h"
#include "engine/commandline.h"
#include "engine/dispatcher.h"
#include "host/consoleprogress.h"
#include "host/scripthost.h"
#include "imaging/magickengine.h"
#include "support/consoleuserinterface.h"
#include "support/filehelpers.h"
#include "support/paths.h"
#include "workspace/convprogresswindow.h"
#include "workspace/frmscript.h"
#include "workspace/qtuserinterface.h"
#include "workspace/runengine.h"
#include "workspace/systemclipboard.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <atomic>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace qv::app {

using namespace qv::engine;
using namespace qv::host;

namespace {

// The host of the run in progress, for the signal watcher thread.
std::atomic<ScriptHost*> g_runningHost{nullptr};
// The signal that stopped the run (SIGINT or SIGTERM): the exit status is 128 + its number.
std::atomic<int> g_stopSignal{SIGINT};

void exitInterrupted(int signal) {
    static const char message[] = "\nquorvex: interrupted\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, message, sizeof message - 1);
    std::_Exit(128 + signal);
}

void onSignal(int signal) {
    g_stopSignal = signal;
    // A --jobs run: the workers stop as a run does, and the worst of their statuses is the exit status.
    if (signalWorkers(signal)) return;
    ScriptHost* host = g_runningHost.load();
    if (host && host->isRunning()) {
        // Stopped at the next statement, or at the imaging operation's next progress step: a save in
        // progress completes its rename first, so no temporary file is left behind.
        host->interrupt();
        // Some operations report progress rarely (a long motion blur spends a minute on a row of a
        // photo): a run still going after a second ends here. That is safe for the photos, as every
        // file is written unnamed and takes its name only once complete, and the temporary folder
        // of GraphicsMagick is swept at the next start.
        // The host is not touched again: it may be gone by then; the run is over once it is unset.
        std::thread([signal] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            if (g_runningHost.load()) exitInterrupted(signal);
        }).detach();
        return;
    }
    // Nothing is being written: waiting for an answer, or between runs.
    exitInterrupted(signal);
}

// Qt's names of the program: the settings store files its values under them.
void nameTheApplication() {
    QCoreApplication::setApplicationName(support::applicationTitle());
    QCoreApplication::setOrganizationName(QStringLiteral("Nordacle"));
    QCoreApplication::setApplicationVersion(support::AppVersionText());
}

QStringList argumentList(int argc, char* argv[]) {
    QStringList list;
    for (int i = 1; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

int listFormats(std::FILE* out) {
    for (const imaging::FormatInfo& f : imaging::formatTable()) {
        support::writeUtf8(out, QString::asprintf("%3d  %-5s  read %-3s  write %-3s  %s\n", f.code,
                                                  f.extension.c_str(), f.canRead ? "yes" : "no",
                                                  f.canWrite ? "yes" : "no", f.description.c_str()));
    }
    return 0;
}

// The console user interface of a run: InputBox without a terminal takes its default text (a script
// that asks for a value goes on with the value it proposed), where the plain console form cancels.
class RunConsoleUserInterface : public support::ConsoleUserInterface {
public:
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override {
        if (::isatty(STDIN_FILENO) && ::isatty(STDERR_FILENO))
            return ConsoleUserInterface::inputBox(prompt, title, defaultText);
        support::writeUtf8(
            stderr,
            support::terminalSafeLines(
                QStringLiteral("[%1]\n%2\n(no terminal: the default \"%3\" is taken)\n")
                    .arg(title.isEmpty() ? support::applicationTitle() : title, prompt, defaultText)));
        return defaultText;
    }
};

// Every FX of the program's runs works in the batch run's context (photo index and count, save rules).
ScriptHost::FxFactory fxFactory(support::UserInterface& ui, const BatchRun& batch) {
    return [&ui, context = batch.context()] {
        auto* fx = new effects::clsQVEffects(&ui);
        fx->setRunContext(context);
        return vbs::Object(fx);
    };
}

// Operations keep an undo copy only in runs whose script can call Undo: batch runs pay no copies.
void keepUndoOnlyWhenNamed(ScriptHost& host, imaging::ImagingEngine& engine) {
    host.setScriptObserver(
        [&engine](const QString& script) { engine.setUndoKept(effects::scriptMayUndo(script)); });
}

// While the script works on one photo of a run, the engine reads the next ones ahead (the paths as the
// run script's ProcessEffects hands them to FX.filename: blanks at the end trimmed).
void readPhotosAhead(ScriptHost& host, imaging::ImagingEngine& engine) {
    host.setPhotoListObserver([&engine](const QStringList& photos) {
        std::vector<std::string> paths;
        for (const QString& photo : photos)
            paths.push_back(effects::nativePath(support::withoutTrailingBlanks(photo).toStdU16String()));
        engine.setReadAheadFiles(std::move(paths));
    });
}

// The exit status of a finished dispatch.
int statusOf(const ScriptHost& host) {
    if (host.lastRunInterrupted()) {
        support::writeUtf8(stderr, QStringLiteral("quorvex: interrupted\n"));
        return 128 + g_stopSignal.load();
    }
    return host.lastRunFailed() ? 1 : 0;
}

int runConsole(int argc, char* argv[], const ParsedArguments& arguments, const BatchOptions& batchOptions) {
    QCoreApplication app(argc, argv);
    nameTheApplication();
    // Magick++ writes numbers into its option strings with printf: a decimal comma breaks them.
    std::setlocale(LC_NUMERIC, "C");
    RunConsoleUserInterface ui;
    support::ScopedUserInterface scoped(ui);
    BatchRun batch(batchOptions, stdout, stderr);
    if (!batch.logError().isEmpty()) {
        support::writeUtf8(stderr, QStringLiteral("quorvex: %1\n").arg(batch.logError()));
        return 2;
    }
    auto imagingEngine = std::make_shared<imaging::MagickEngine>();
    ScriptHost host(
        ui,
        [imagingEngine] {
            return std::make_unique<ConsoleProgress>(
                [imagingEngine] { return effects::makeEngineObject(imagingEngine); });
        },
        fxFactory(ui, batch));
    host.setPhotoHooks(&batch);
    const auto note = [](const QString& text) {
        support::writeUtf8(stderr, support::terminalSafeLines(text) + QLatin1Char('\n'));
    };
    host.setNoteSink(note);
    keepUndoOnlyWhenNamed(host, *imagingEngine);
    readPhotosAhead(host, *imagingEngine);
    // The branch is checked without notes; the dispatch below tells them once.
    if (Dispatcher(ui, host).prepare(arguments.commandLine).branch == Branch::Window) {
        support::writeUtf8(stderr,
                           QStringLiteral("quorvex: no display is available to show the main window\n"));
        return 2;
    }
    AssemblyOptions options;
    options.note = note;
    Dispatcher dispatcher(ui, host, options);
    g_runningHost = &host;
    const DispatchOutcome outcome = dispatcher.startUp(arguments.commandLine);
    g_runningHost = nullptr;
    if (outcome.branch == Branch::Assembled) {
        support::writeUtf8(stderr,
                           QStringLiteral("quorvex: no display is available to show the main window\n"));
        return 2;
    }
    int status = statusOf(host);
    if (batchOptions.rules.plan && !batch.finishPlan() && status == 0) status = 1;
    // Every photo named matched nothing: the run did nothing the user asked for.
    return status == 0 && outcome.nothingMatched ? 2 : status;
}

int runWindowed(int argc, char* argv[], const ParsedArguments& arguments) {
    QApplication app(argc, argv);
    nameTheApplication();
    std::setlocale(LC_NUMERIC, "C");
    workspace::QtUserInterface ui;
    support::ScopedUserInterface scoped(ui);
    workspace::installDesktopOpener();
    workspace::SystemClipboard clipboard;
    BatchRun batch(BatchOptions{}, stdout, stderr);
    auto imagingEngine = std::make_shared<imaging::MagickEngine>();
    ScriptHost host(
        ui,
        workspace::progressWindowFactory(
            imagingEngine, [imagingEngine] { return effects::makeEngineObject(imagingEngine); }, &clipboard),
        fxFactory(ui, batch));
    host.setPhotoHooks(&batch);
    keepUndoOnlyWhenNamed(host, *imagingEngine);
    readPhotosAhead(host, *imagingEngine);
    Dispatcher dispatcher(ui, host);

    // No one sees a window on the offscreen or minimal platforms: a request for the main window cannot
    // be served there, and a run without "/exit" ends the program as if it had one.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        g_runningHost = &host;
        const DispatchOutcome outcome = dispatcher.startUp(arguments.commandLine);
        g_runningHost = nullptr;
        if (outcome.branch == Branch::Window || outcome.branch == Branch::Assembled ||
            arguments.request == Request::OpenScript) {
            support::writeUtf8(stderr,
                               QStringLiteral("quorvex: no display is available to show the main window\n"));
            return 2;
        }
        return statusOf(host);
    }

    // The main window is made when the dispatch first asks for it, so a run that ends in "/exit"
    // never opens (nor counts) it.
    workspace::HostRunEngine runEngine(dispatcher, host);
    std::unique_ptr<workspace::frmScript> window;
    const auto mainWindow = [&]() -> workspace::frmScript& {
        if (!window) {
            window = std::make_unique<workspace::frmScript>(ui, runEngine);
            ui.setOwner(window.get());
            QObject::connect(window.get(), &workspace::frmScript::Unloaded, &app, &QCoreApplication::quit,
                             Qt::QueuedConnection);
            window->Load();
        }
        return *window;
    };
    ui.setWindowRequests({[&] { mainWindow().showMainWindow(); },
                          [&](const QString& text) { mainWindow().showCommandLineScreen(text); },
                          [&] {
                              if (window) window->endProgram();
                          }});
    g_runningHost = &host;
    // A script file given alone (as a desktop launch gives it) opens the window with it in the editor.
    const bool openScript = arguments.request == Request::OpenScript;
    const DispatchOutcome outcome = dispatcher.startUp(openScript ? QString() : arguments.commandLine);
    if (openScript && window) window->openScriptFile(support::toSystemPath(arguments.scriptFile));
    if (outcome.ended || !window) {
        g_runningHost = nullptr;
        return statusOf(host);
    }
    app.exec();
    g_runningHost = nullptr;
    ui.setOwner(nullptr);
    window.reset();
    return 0;
}

// The argument requests that end before any run: exit status 2 with a message, or nullopt.
std::optional<int> refusedRequest(const ParsedArguments& arguments, bool console) {
    switch (arguments.request) {
    case Request::FrontEnd: break; // turned into a CommandLine run before (runProgram)
    case Request::Usage: support::writeUtf8(stderr, helpText(programOptions())); return 2;
    case Request::OpenScript:
        if (!console) return std::nullopt;
        support::writeUtf8(
            stderr, QStringLiteral("quorvex: opening %1 needs the main window, which is not available in "
                                   "console mode; to run it: quorvex '/files:... /loadqv3script:%2 /exit'\n")
                        .arg(support::terminalSafe(arguments.scriptFile),
                             support::terminalSafe(support::toSystemPath(arguments.scriptFile))));
        return 2;
    case Request::CommandLine: break;
    }
    const QString text = arguments.commandLine.trimmed();
    if (!console || text.isEmpty() || hasKnownSwitch(text)) return std::nullopt;
    QString hint;
    if (QFileInfo(text).isFile())
        hint = text.startsWith(QLatin1Char('/'))
                   ? QStringLiteral("; paths inside a CommandLine are written with \"\\\": /files:%1")
                         .arg(support::terminalSafe(support::toSystemPath(text)))
                   : QStringLiteral("; to process it: quorvex '/files:%1 /fx.... /fx.SaveFile'")
                         .arg(support::terminalSafe(text));
    support::writeUtf8(stderr, QStringLiteral("quorvex: \"%1\" holds no switch of a CommandLine%2\n\n")
                                       .arg(support::terminalSafe(text), hint) +
                                   helpText(programOptions()));
    return 2;
}

} // namespace

const QList<OptionSpec>& programOptions() {
    static const QList<OptionSpec> options = [] {
        QList<OptionSpec> list = knownOptions();
        list.append({QStringLiteral("console"), QStringLiteral("run without windows, progress on stderr")});
        list.append({QStringLiteral("list-formats"),
                     QStringLiteral("print the image types: code, extension, read, write, description")});
        list.append(batchOptionSpecs());
        return list;
    }();
    return options;
}

int runProgram(int argc, char* argv[]) {
    // First, before any other thread exists, so that every thread inherits the blocked signals.
    InterruptWatcher watcher(onSignal);
    ParsedArguments arguments = parseArguments(argumentList(argc, argv), programOptions());
    if (arguments.error.isEmpty() && arguments.has(QStringLiteral("list-formats")))
        return listFormats(stdout);
    const bool frontEnd = arguments.error.isEmpty() && arguments.request == Request::FrontEnd;
    if (frontEnd && !translateFrontEnd(arguments, programOptions(), arguments.error)) {
        support::writeUtf8(stderr, QStringLiteral("quorvex: %1\n").arg(arguments.error));
        return 2;
    }
    QString batchError;
    const BatchOptions batch = batchOptions(arguments, batchError);
    if (arguments.error.isEmpty() && !batchError.isEmpty()) {
        support::writeUtf8(stderr, QStringLiteral("quorvex: %1 (see quorvex --help)\n").arg(batchError));
        return 2;
    }
    {
        QCoreApplication app(argc, argv);
        nameTheApplication();
        // Runs and dry runs see the paths typed in the shell made absolute; the translations print the
        // CommandLine as it was written.
        if (!arguments.has(QStringLiteral("to-script")) && !arguments.has(QStringLiteral("to-commandline")))
            arguments.commandLine = absoluteCommandLinePaths(arguments.commandLine, QDir::currentPath(),
                                                             support::scriptsFolder());
        if (const std::optional<int> code = runConsoleOption(arguments, stdout, stderr, programOptions()))
            return *code;
    }
    // The batch options and the front end are for runs without windows.
    const bool console =
        arguments.has(QStringLiteral("console")) || batch.active || frontEnd || !displayAvailable();
    if (const std::optional<int> code = refusedRequest(arguments, console)) return *code;
    if (batch.jobs > 1 && !batch.rules.plan && batch.workerCount == 0) {
        QCoreApplication app(argc, argv);
        return runWorkers(argumentList(argc, argv), batch);
    }
    if (console) return runConsole(argc, argv, arguments, batch);
    return runWindowed(argc, argv, arguments);
}

} // namespace qv::app
