// The script host: runs one assembled run script in a fresh script engine with a fresh FX object,
// and reports script errors with a listing of the lines around the failing one.
#pragma once

#include "engine/scriptrunner.h"
#include "host/photohooks.h"
#include "host/progress.h"
#include "support/userinterface.h"

#include "vbscript/engine.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace qv::host {

// The lines L-5 to L+5 (0-based indexes) that exist, tabs removed and blanks trimmed, each as
// "Line 007:  text" with "   'ERROR: N: D" after the failing one, every line ending in CR LF.
// failingLine receives the failing line's text (empty when the line lies outside the script).
QString errorListing(const QString& script, const ScriptFailure& failure, QString* failingLine = nullptr);
// The text a preview caller receives instead of a message box.
QString previewErrorSummary(const QString& script, const ScriptFailure& failure);
// The text of the "Script Runtime Error" box.
QString errorBoxText(const QString& script, const ScriptFailure& failure);
// The text of the box shown when no script engine can be created.
QString installationReportText();

class ScriptHost : public engine::ScriptRunner {
public:
    // The progress window, created by the first run and kept for the host's life.
    using ProgressFactory = std::function<std::unique_ptr<Progress>()>;
    // A new FX object for each run; the host calls its Init with the window's engine object.
    using FxFactory = std::function<vbs::Object()>;
    // A new script engine for each run; a null result or an exception means no engine can be made.
    using EngineFactory = std::function<std::unique_ptr<vbs::Engine>()>;
    // Receives the console mode's extra lines (the CommandLine switch a failing line came from).
    using NoteSink = std::function<void(const QString&)>;

    ScriptHost(support::UserInterface& ui, ProgressFactory progress, FxFactory fx);
    ~ScriptHost() override;

    QString runScript(const QString& script, bool preview) override;
    QString runAssembled(const engine::AssembledRun& run, bool preview) override;

    // Stops the running script at its next statement. Safe from any thread; the run then ends
    // without an error report and lastRunInterrupted() tells so.
    void interrupt();

    // True while a run is in progress (readable from any thread).
    bool isRunning() const { return m_running; }
    bool lastRunFailed() const { return m_lastFailed; }
    bool lastRunInterrupted() const { return m_lastInterrupted; }

    // The progress window, or nullptr before the first run.
    Progress* progress() const { return m_progress.get(); }

    void setEngineFactory(EngineFactory factory) { m_engineFactory = std::move(factory); }
    // With hooks, a run whose template's Main only processes the photos calls ProcessEffects itself,
    // photo by photo, through the hooks (nullptr: Main runs them). The hooks outlive the host's runs.
    void setPhotoHooks(PhotoHooks* hooks) { m_photoHooks = hooks; }

    // Preview runs (previews and check runs) stop after the time limit of setting "Settings" /
    // "PreviewTimeLimit" (seconds, default 10; 0 or less: none) and report it as their error text.
    static constexpr int DefaultPreviewTimeLimit = 10;
    static QString timeLimitText(int seconds);
    // Preview runs get a FileSystemObject that reads but does not change files. The check run the
    // user starts from the scripting screen is a preview run with full file access: it switches
    // this off for its run.
    void setPreviewFilesReadOnly(bool readOnly) { m_previewFilesReadOnly = readOnly; }
    bool previewFilesReadOnly() const { return m_previewFilesReadOnly; }
    // Console mode: after an error report, name the CommandLine switch of the failing line.
    void setNoteSink(NoteSink sink) { m_noteSink = std::move(sink); }
    // Sees each run script before it runs (the program tunes its imaging engine by it).
    using ScriptObserver = std::function<void(const QString& script)>;
    void setScriptObserver(ScriptObserver observer) { m_scriptObserver = std::move(observer); }
    // Told the photos of each run before it runs (the engine reads them ahead), and an empty list after.
    using PhotoListObserver = std::function<void(const QStringList& photos)>;
    void setPhotoListObserver(PhotoListObserver observer) { m_photoListObserver = std::move(observer); }

private:
    QString run(const QString& script, bool preview, const engine::AssembledRun* assembled);
    QString reportFailure(const QString& script, bool preview, const ScriptFailure& failure,
                          const engine::AssembledRun* assembled);
    void installEngine(vbs::Engine* engine);
    // ProcessEffects photo by photo through the hooks; the failure that ends the run, if any.
    std::optional<ScriptFailure> runPhotos(vbs::Engine& engine, const engine::AssembledRun& assembled,
                                           const vbs::Object& fx);

    support::UserInterface& m_ui;
    ProgressFactory m_progressFactory;
    FxFactory m_fxFactory;
    EngineFactory m_engineFactory;
    NoteSink m_noteSink;
    PhotoHooks* m_photoHooks = nullptr;
    bool m_photoFailed = false; // a photo failed and the run went on
    ScriptObserver m_scriptObserver;
    PhotoListObserver m_photoListObserver;
    std::unique_ptr<Progress> m_progress;

    std::mutex m_engineMutex; // guards m_engine against interrupt() from another thread
    vbs::Engine* m_engine = nullptr;
    std::atomic<bool> m_interruptRequested{false};
    std::atomic<bool> m_running{false};
    bool m_lastFailed = false;
    bool m_lastInterrupted = false;
    bool m_previewFilesReadOnly = true;
};

} // namespace qv::host
