// What the main window needs of the engine: the dispatcher entry for every kind of run, and the
// interrupt that stops a running script when the window closes.
#pragma once

#include <QString>

namespace qv::engine {
class Dispatcher;
} // namespace qv::engine

namespace qv::host {
class ScriptHost;
} // namespace qv::host

namespace qv::workspace {

class RunEngine {
public:
    virtual ~RunEngine() = default;
    // RunCommandLine of the dispatcher. checkRun marks the scripting screen's check run, a preview
    // that may change files.
    virtual QString RunCommandLine(const QString& commandLine, bool preview, bool checkRun) = 0;
    // Stops the running script at its next statement.
    virtual void interrupt() = 0;
};

// The engine of the program: the dispatcher over the script host. After a preview or check run the
// progress window is hidden again.
class HostRunEngine : public RunEngine {
public:
    HostRunEngine(engine::Dispatcher& dispatcher, host::ScriptHost& host)
        : m_dispatcher(dispatcher), m_host(host) {}
    QString RunCommandLine(const QString& commandLine, bool preview, bool checkRun) override;
    void interrupt() override;

private:
    engine::Dispatcher& m_dispatcher;
    host::ScriptHost& m_host;
};

} // namespace qv::workspace
