// The program's run: picks console or windowed mode, sets up the user interface, the progress window,
// the script host and Ctrl+C, dispatches the CommandLine and turns the outcome into the exit status.
#include "program.h"

#include "consolecommands.h"
#include "interruptwatcher.h"

#include "clsqveffects.h"
#include "consoleprogress.h"
#include "consoleuserinterface.h"
#include "convprogresswindow.h"
#include "dispatcher.h"
#include "engineobject.h"
#include "filehelpers.h"
#include "imaging/magickengine.h"
#include "paths.h"
#include "qtuserinterface.h"
#include "scripthost.h"
#include "systemclipboard.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include <netdb.h>

namespace qv::app {

using namespace qv::engine;

namespace {

void write(std::FILE* to, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    std::fflush(to);
}

// The host of the run in progress, for the signal watcher thread.
std::atomic<ScriptHost*> g_runningHost{nullptr};

void exitInterrupted() {
    static const char message[] = "\nquorvex: interrupted\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, message, sizeof message - 1);
    std::_Exit(130);
}

void onSignal(int) {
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
        std::thread([] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            if (g_runningHost.load()) exitInterrupted();
        }).detach();
        return;
    }
    // Nothing is being written: waiting for an answer, or between runs.
    exitInterrupted();
}

bool connects(int family, const sockaddr* address, socklen_t length) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool ok = ::connect(fd, address, length) == 0;
    ::close(fd);
    return ok;
}

bool unixSocketAccepts(const QByteArray& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    if (path.isEmpty() || size_t(path.size()) + offset >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path + offset, path.constData(), size_t(path.size()));
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + size_t(path.size()));
    return connects(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length);
}

bool x11DisplayAccepts(const QByteArray& display) {
    // [host]:number[.screen]; an empty host or "unix" means the local socket.
    const qsizetype colon = display.lastIndexOf(':');
    if (colon < 0) return false;
    const QByteArray host = display.left(colon);
    bool ok = false;
    const int number = display.mid(colon + 1).split('.').value(0).toInt(&ok);
    if (!ok) return false;
    if (host.isEmpty() || host == "unix") {
        const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(number);
        return unixSocketAccepts(path, true) || unixSocketAccepts(path, false);
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.constData(), QByteArray::number(6000 + number).constData(), &hints, &found) != 0)
        return false;
    bool accepted = false;
    for (addrinfo* a = found; a && !accepted; a = a->ai_next)
        accepted = connects(a->ai_family, a->ai_addr, a->ai_addrlen);
    ::freeaddrinfo(found);
    return accepted;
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
    imaging::MagickEngine engine;
    for (const imaging::FormatInfo& f : engine.formatTable()) {
        write(out,
              QString::asprintf("%3d  %-5s  read %-3s  write %-3s  %s\n", f.code, f.extension.c_str(),
                                f.canRead ? "yes" : "no", f.canWrite ? "yes" : "no", f.description.c_str()));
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
        write(stderr, QStringLiteral("[%1]\n%2\n(no terminal: the default \"%3\" is taken)\n")
                          .arg(title.isEmpty() ? support::applicationTitle() : title, prompt, defaultText));
        return defaultText;
    }
};

ScriptHost::FxFactory fxFactory(support::UserInterface& ui) {
    return [&ui] { return vbs::Object(new effects::clsQVEffects(&ui)); };
}

// The exit status of a finished dispatch.
int statusOf(const ScriptHost& host) {
    if (host.lastRunInterrupted()) {
        write(stderr, QStringLiteral("quorvex: interrupted\n"));
        return 130;
    }
    return host.lastRunFailed() ? 1 : 0;
}

int runConsole(int argc, char* argv[], const ParsedArguments& arguments) {
    QCoreApplication app(argc, argv);
    nameTheApplication();
    // Magick++ writes numbers into its option strings with printf: a decimal comma breaks them.
    std::setlocale(LC_NUMERIC, "C");
    RunConsoleUserInterface ui;
    support::ScopedUserInterface scoped(ui);
    auto imagingEngine = std::make_shared<imaging::MagickEngine>();
    ScriptHost host(
        ui,
        [imagingEngine] {
            return std::make_unique<ConsoleProgress>(
                [imagingEngine] { return effects::makeEngineObject(imagingEngine); });
        },
        fxFactory(ui));
    host.setNoteSink([](const QString& note) { write(stderr, note + QLatin1Char('\n')); });
    Dispatcher dispatcher(ui, host);
    if (dispatcher.prepare(arguments.commandLine).branch == Branch::Window) {
        write(stderr, QStringLiteral("quorvex: no display is available to show the main window\n"));
        return 2;
    }
    g_runningHost = &host;
    const DispatchOutcome outcome = dispatcher.startUp(arguments.commandLine);
    g_runningHost = nullptr;
    if (outcome.branch == Branch::Assembled) {
        write(stderr, QStringLiteral("quorvex: no display is available to show the main window\n"));
        return 2;
    }
    return statusOf(host);
}

int runWindowed(int argc, char* argv[], const ParsedArguments& arguments) {
    QApplication app(argc, argv);
    nameTheApplication();
    std::setlocale(LC_NUMERIC, "C");
    workspace::QtUserInterface ui;
    support::ScopedUserInterface scoped(ui);
    workspace::SystemClipboard clipboard;
    auto imagingEngine = std::make_shared<imaging::MagickEngine>();
    ScriptHost host(
        ui,
        [imagingEngine, &clipboard] {
            auto window = std::make_unique<workspace::ConvProgressWindow>(
                imagingEngine, [imagingEngine] { return effects::makeEngineObject(imagingEngine); });
            // The engine object sets console defaults; the window program then puts in its own.
            window->engineObject();
            imagingEngine->setClipboard(&clipboard);
            imagingEngine->setWindowCapture(workspace::captureWindow);
            imagingEngine->setWindowHandle(int64_t(window->engineView().winId()));
            return window;
        },
        fxFactory(ui));
    Dispatcher dispatcher(ui, host);
    g_runningHost = &host;
    const DispatchOutcome outcome = dispatcher.startUp(arguments.commandLine);
    g_runningHost = nullptr;
    if (outcome.branch == Branch::Window || outcome.branch == Branch::Assembled) {
        // No one sees a window on the offscreen or minimal platforms; and the main window itself comes
        // with a later version. Either way the request cannot be served.
        const QString platform = QGuiApplication::platformName();
        write(stderr, platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")
                          ? QStringLiteral("quorvex: no display is available to show the main window\n")
                          : QStringLiteral("quorvex: the main window is not part of this version; give a "
                                           "CommandLine that processes photos (see quorvex --help)\n"));
        return 2;
    }
    // Until the main window exists, a run without "/exit" ends as if it had one.
    return statusOf(host);
}

} // namespace

const QList<OptionSpec>& programOptions() {
    static const QList<OptionSpec> options = [] {
        QList<OptionSpec> list = knownOptions();
        list.append({QStringLiteral("console"), QStringLiteral("run without windows, progress on stderr")});
        list.append({QStringLiteral("list-formats"),
                     QStringLiteral("print the image types: code, extension, read, write, description")});
        return list;
    }();
    return options;
}

bool displayAvailable() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return true;
    // Qt ends the process when it cannot open its platform, so both the display and Qt's plugin for it
    // are checked first: without either, the run goes to console mode instead.
    const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    const auto hasPlugin = [&plugins](const QString& pattern) {
        return !plugins.entryList({pattern}, QDir::Files).isEmpty();
    };
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    if (!wayland.isEmpty() && hasPlugin(QStringLiteral("libqwayland*"))) {
        const QByteArray path =
            wayland.startsWith('/') ? wayland : qgetenv("XDG_RUNTIME_DIR") + '/' + wayland;
        if (unixSocketAccepts(path, false)) return true;
    }
    const QByteArray x11 = qgetenv("DISPLAY");
    return !x11.isEmpty() && hasPlugin(QStringLiteral("libqxcb*")) && x11DisplayAccepts(x11);
}

int runProgram(int argc, char* argv[]) {
    // First, before any other thread exists, so that every thread inherits the blocked signals.
    InterruptWatcher watcher(onSignal);
    const ParsedArguments arguments = parseArguments(argumentList(argc, argv), programOptions());
    if (arguments.error.isEmpty() && arguments.has(QStringLiteral("list-formats")))
        return listFormats(stdout);
    {
        QCoreApplication app(argc, argv);
        nameTheApplication();
        if (const std::optional<int> code = runConsoleOption(arguments, stdout, stderr, programOptions()))
            return *code;
    }
    if (arguments.has(QStringLiteral("console")) || !displayAvailable())
        return runConsole(argc, argv, arguments);
    return runWindowed(argc, argv, arguments);
}

} // namespace qv::app
