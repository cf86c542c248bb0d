// The script host: one run in a fresh engine, the error report, and the MsgBox/InputBox bridge.
#include "host/scripthost.h"

#include "host/progressobject.h"
#include "host/readonlyfilesystem.h"

#include "files/atomicfile.h"
#include "imaging/interrupt.h"
#include "support/paths.h"
#include "support/settingsstore.h"
#include "vbscript/errors.h"
#include "vbscript/filesystem.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <chrono>
#include <condition_variable>
#include <thread>

namespace qv::host {

using support::Answer;
using support::Buttons;
using support::Icon;

namespace {

const QString CrLf = QStringLiteral("\r\n");

// The script's lines as the engine numbers them: CR LF, a lone LF and a lone CR each end a line.
QStringList scriptLines(const QString& script) {
    // CR LF must come first in the pattern: otherwise "a\r\nb" would split into three lines
    // instead of two, and later lines would no longer match the engine's numbers. Blank lines are
    // kept for the same reason.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    return script.split(lineBreak);
}

// VBScript's Trim: blanks only.
QString trimBlanks(const QString& text) {
    // The two ends move towards each other and stop when they meet, so a text of blanks only gives
    // an empty string. "  x " ends with start 2 and end 3 and gives "x".
    qsizetype start = 0, end = text.size();
    while (start < end && text[start] == u' ')
        ++start;
    while (end > start && text[end - 1] == u' ')
        --end;
    return text.mid(start, end - start);
}

// Wraps the run's FX object to tell the progress display of each load (FX.filename = ...) and each
// completed save, so the console line and summary count what really happened. Everything else is
// passed through unchanged.
class ObservedFx : public vbs::Dispatch {
public:
    // countSaves false: the run records its saves instead of writing them, so none is counted.
    ObservedFx(vbs::Object inner, Progress& progress, bool countSaves = true)
        : m_inner(std::move(inner)), m_progress(progress), m_countSaves(countSaves) {}

    // Remembers the ids of the two observed members as the script looks them up, since invoke sees
    // only ids. The name is folded because scripts may write it in any letter case.
    vbs::DispId findMember(const vbs::String& name) override {
        const vbs::DispId id = m_inner->findMember(name);
        const vbs::String folded = vbs::foldCase(name);
        if (folded == u"filename")
            m_loadId = id;
        else if (folded == u"savefile")
            m_saveId = id;
        return id;
    }
    vbs::Variant invoke(vbs::DispId id, vbs::InvokeKind kind, vbs::DispArgs args) override {
        // The display hears of the photo before the load begins. The assigned value is the last
        // argument. The check against DISPID_UNKNOWN matters because m_loadId holds that value
        // until the script has looked up FileName.
        if (id == m_loadId && id != vbs::DISPID_UNKNOWN && kind == vbs::InvokeKind::PropertyLet &&
            !args.empty())
            m_progress.photoStarted(toQString(vbs::toStringLoose(args.back().get())));
        // A call that throws leaves here, so a failed save does not reach the count below.
        vbs::Variant result = m_inner->invoke(id, kind, args);
        // A bare "FX.SaveFile" statement may arrive as a property read: automation lets either call a method.
        if (id == m_saveId && id != vbs::DISPID_UNKNOWN && m_countSaves) m_progress.fileWritten(savedPath());
        return result;
    }
    vbs::String typeName() const override { return m_inner->typeName(); }
    std::optional<std::vector<vbs::Variant>> newEnum() override { return m_inner->newEnum(); }

private:
    // The file a completed save wrote: the save name, read back from FX.
    QString savedPath() {
        // The id is looked up at the first counted save and kept for later ones. If FX does not
        // know the member, the path is empty but the save is still reported.
        if (m_saveNameId == vbs::DISPID_UNKNOWN) m_saveNameId = m_inner->findMember(u"SaveFileName");
        if (m_saveNameId == vbs::DISPID_UNKNOWN) return {};
        return toQString(vbs::toStringLoose(m_inner->invoke(m_saveNameId, vbs::InvokeKind::PropertyGet, {})));
    }

    vbs::Object m_inner;
    Progress& m_progress;
    vbs::DispId m_loadId = vbs::DISPID_UNKNOWN;
    vbs::DispId m_saveId = vbs::DISPID_UNKNOWN;
    vbs::DispId m_saveNameId = vbs::DISPID_UNKNOWN;
    bool m_countSaves;
};

// MsgBox's buttons argument: the low four bits choose the buttons, 16/32/48/64 the icon.
int msgBoxThroughUi(support::UserInterface& ui, const vbs::String& prompt, int buttons,
                    const vbs::String& title) {
    static const Buttons buttonSets[] = {Buttons::Ok,          Buttons::OkCancel, Buttons::AbortRetryIgnore,
                                         Buttons::YesNoCancel, Buttons::YesNo,    Buttons::RetryCancel};
    // The two parts are read separately: 36 is 4 + 32, so set is 4 (Yes and No) and the icon bits
    // give 32 (Question). The values 6 to 15 have no entry in the table and show a plain OK box.
    const int set = buttons & 0xF;
    const Buttons b = set < 6 ? buttonSets[set] : Buttons::Ok;
    Icon icon = Icon::None;
    switch (buttons & 0x70) {
    case 16: icon = Icon::Critical; break;
    case 32: icon = Icon::Question; break;
    case 48: icon = Icon::Exclamation; break;
    case 64: icon = Icon::Information; break;
    default: break;
    }
    // The numbers returned are the ones VBScript's MsgBox gives a script, vbOK (1) to vbNo (7).
    switch (ui.messageBox(toQString(prompt), toQString(title), b, icon)) {
    case Answer::Ok: return 1;
    case Answer::Cancel: return 2;
    case Answer::Abort: return 3;
    case Answer::Retry: return 4;
    case Answer::Ignore: return 5;
    case Answer::Yes: return 6;
    case Answer::No: return 7;
    }
    return 1;
}

ScriptFailure failureOf(const vbs::ErrorInfo& e) {
    return {e.number, toQString(e.description), e.line};
}

// The CommandLine switch the script line came from; empty when it is no effects line.
QString statementAt(const engine::AssembledRun& assembled, int line) {
    for (const engine::EffectLine& effect : assembled.effects)
        if (effect.scriptLine == line) return effect.switchText.trimmed();
    return {};
}

// True when the host calls ProcessEffects itself instead of Main. run() asks this for the photo
// count, for the photo list and for the choice of how to run, and the three must agree.
bool drivenPerPhoto(const engine::AssembledRun* assembled, const PhotoHooks* hooks) {
    return hooks && assembled && assembled->mainOnlyProcessesPhotos && !assembled->photos.isEmpty();
}

// Calls onExpiry from its own thread once the time is up, unless the object is destroyed first.
class RunTimeLimit {
public:
    RunTimeLimit(int seconds, std::function<void()> onExpiry)
        : m_thread([this, seconds, expire = std::move(onExpiry)] {
              std::unique_lock lock(m_mutex);
              // The predicate guards against spurious wake-ups and also covers a destructor that
              // set m_finished before the wait began. A false result means the time ran out first.
              if (!m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_finished; })) {
                  // Set before the callback, so that once the interrupted script returns,
                  // expired() already tells a time-out from a user's interrupt. The callback runs
                  // with m_mutex held, so the destructor waits for it to end.
                  m_expired = true;
                  expire();
              }
          }) {}
    ~RunTimeLimit() {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        // After the join the callback can no longer run. For the same reason the callback must not
        // destroy this object: the thread would wait for itself.
        m_thread.join();
    }
    bool expired() const { return m_expired; }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::atomic<bool> m_expired{false};
    // Declared last because members are constructed in this order: the thread uses the mutex, the
    // condition variable and the flags as soon as it starts.
    std::thread m_thread;
};

// A setting that is not a number converts to 0, which run() takes as no limit.
int previewTimeLimit() {
    return support::ReadSetting(QStringLiteral("Settings"), QStringLiteral("PreviewTimeLimit"),
                                ScriptHost::DefaultPreviewTimeLimit)
        .toInt();
}

} // namespace

QString errorListing(const QString& script, const ScriptFailure& failure, QString* failingLine) {
    const QStringList lines = scriptLines(script);
    const int failing = failure.line - 1;
    QString listing;
    if (failingLine) failingLine->clear();
    for (int i = std::max(failure.line - 5, 0); i <= failure.line + 5 && i < lines.size(); ++i) {
        QString text = lines[i];
        // Tabs go first, so that blanks which stood behind a leading tab are trimmed too.
        text.remove(u'\t');
        text = trimBlanks(text);
        if (i == failing && failingLine) *failingLine = text;
        listing += QStringLiteral("Line ") + QString::number(i + 1).rightJustified(3, u'0') +
                   QStringLiteral(":  ") + text;
        if (i == failing)
            listing += QStringLiteral("   'ERROR: ") + QString::number(failure.number) +
                       QStringLiteral(": ") + failure.description;
        listing += CrLf;
    }
    return listing;
}

QString previewErrorSummary(const QString& script, const ScriptFailure& failure) {
    QString failingLine;
    // Called only for the failing line's text; the listing itself is dropped. The text stays empty
    // when the error has no line in the script.
    errorListing(script, failure, &failingLine);
    return QStringLiteral("Error was found: ") + QString::number(failure.number) + QStringLiteral(": ") +
           failure.description + CrLf + CrLf + QStringLiteral("Please correct the below line:") + CrLf +
           CrLf + QStringLiteral("   ") + failingLine;
}

QString errorBoxText(const QString& script, const ScriptFailure& failure) {
    return QStringLiteral("Error in Code...") + failure.description + CrLf + QString::number(failure.number) +
           QStringLiteral(": ") + failure.description + QStringLiteral(" at line ") +
           QString::number(failure.line) + CrLf + CrLf + QStringLiteral("Script Preview: ") + CrLf +
           errorListing(script, failure);
}

QString ScriptHost::timeLimitText(int seconds) {
    return QStringLiteral("The script did not finish within %1 seconds.").arg(seconds);
}

QString installationReportText() {
    return QStringLiteral("Error: Could not initilize Windows Script 5.6, please make sure that it has been "
                          "installed. Also ensure that you have all the latest service packs and patches for "
                          "your operating system by visiting Windows Update.") +
           CrLf + CrLf +
           QStringLiteral(
               "Note: This application is not supported on Windows 95, 98 or ME and may not ever run. "
               "Please upgrade to 2000, or XP.");
}

ScriptHost::ScriptHost(support::UserInterface& ui, ProgressFactory progress, FxFactory fx)
    : m_ui(ui), m_progressFactory(std::move(progress)), m_fxFactory(std::move(fx)),
      m_engineFactory([] { return std::make_unique<vbs::Engine>(); }) {}

ScriptHost::~ScriptHost() = default;

QString ScriptHost::runScript(const QString& script, bool preview) {
    return run(script, preview, nullptr);
}

QString ScriptHost::runAssembled(const engine::AssembledRun& assembled, bool preview) {
    return run(assembled.script, preview, &assembled);
}

// The flag and the engine call work together: the engine call stops a script that is running,
// while the flag is what run() and runPhotos() test between their steps, and it also holds when no
// engine is installed at the moment. The lock keeps run() from taking the engine away and
// destroying it during the call.
void ScriptHost::interrupt() {
    std::lock_guard lock(m_engineMutex);
    m_interruptRequested = true;
    if (m_engine) m_engine->interrupt();
    // An imaging operation in progress (a long blur) stops too, leaving its image unchanged.
    imaging::requestInterrupt();
}

// run() passes the new engine once it is set up, and nullptr before destroying it, so interrupt()
// does not reach a dead engine. This class does not own m_engine; the unique_ptr in run() does.
void ScriptHost::installEngine(vbs::Engine* engine) {
    std::lock_guard lock(m_engineMutex);
    m_engine = engine;
}

// Prepares the window and the engine, runs the script through Main or photo by photo, takes the
// engine down, and then picks one ending: time-out, interrupt, failure or success, tested in that
// order. The returned text is Main's value, or an error text for a preview. A time-out returns its
// text too, while an interrupted run returns nothing.
QString ScriptHost::run(const QString& script, bool preview, const engine::AssembledRun* assembled) {
    m_lastFailed = m_lastInterrupted = false;
    // An interrupt belongs to the run it arrived in; one left from an earlier moment does not count.
    m_interruptRequested = false;
    imaging::clearInterrupt();
    m_running = true;
    // Clears m_running on each way out of the function, early returns and exceptions included.
    struct RunningFlag {
        std::atomic<bool>& flag;
        ~RunningFlag() { flag = false; }
    } running{m_running};

    // The window is loaded once and hidden at the start of every run; it stays loaded afterwards.
    // Without it there is no imaging engine to run on, and no engine error to report yet.
    if (!m_progress) {
        // A factory that throws and one that returns null end the same way, except that the
        // exception's text is added to the box. m_progress stays null, so the next run tries
        // again.
        QString reason;
        try {
            m_progress = m_progressFactory();
        } catch (const std::exception& e) {
            reason = QString::fromLocal8Bit(e.what());
        }
        if (!m_progress) {
            m_ui.messageBox(QStringLiteral("The progress window could not be created, so nothing was run.") +
                                (reason.isEmpty() ? QString() : CrLf + CrLf + reason),
                            QString(), Buttons::Ok, Icon::Critical);
            m_lastFailed = true;
            return {};
        }
    }
    Progress& progress = *m_progress;
    progress.hide();
    // -1 stands for a plain script, which comes without a photo count.
    int photos = assembled ? assembled->photoCount : -1;
    // With hooks, only the photos they take are counted: if they take 2 of 5, the display is told
    // 2. runPhotos() asks takes() with the same arguments, so its answers must not change during
    // the run.
    if (drivenPerPhoto(assembled, m_photoHooks)) {
        photos = 0;
        for (int i = 0; i < assembled->photos.size(); ++i)
            photos += m_photoHooks->takes(i, int(assembled->photos.size())) ? 1 : 0;
    }
    m_photoFailed = false;
    progress.beginRun(photos);

    std::unique_ptr<vbs::Engine> engine;
    try {
        engine = m_engineFactory();
    } catch (const std::exception&) {
        engine.reset();
    }
    if (!engine) {
        m_ui.messageBox(installationReportText(), QString(), Buttons::Ok, Icon::Exclamation);
        m_lastFailed = true;
        // beginRun has already been called, so this early exit must close the run as well.
        progress.endRun(RunEnd::ScriptError);
        return {};
    }

    engine->setMsgBoxHandler([this](const vbs::String& prompt, int buttons, const vbs::String& title) {
        return msgBoxThroughUi(m_ui, prompt, buttons, title);
    });
    engine->setInputBoxHandler(
        [this](const vbs::String& prompt, const vbs::String& title, const vbs::String& def) {
            const std::optional<QString> answer =
                m_ui.inputBox(toQString(prompt), toQString(title), toQString(def));
            // Cancel and an empty entry look the same to the script: both give an empty string.
            return answer ? toVbsString(*answer) : vbs::String();
        });
    engine->setPathMapper([](const vbs::String& path) { return support::toNativeBytes(toQString(path)); });
    // Previews act while the user types: their FileSystemObject only reads.
    const auto filesRefused = std::make_shared<std::atomic<bool>>(false);
    if (preview && m_previewFilesReadOnly)
        engine->registerCreatable(u"Scripting.FileSystemObject", [filesRefused](vbs::Engine& e) {
            // This registration supplies the object in place of the engine's own, so it has to
            // respect the engine's file system switch itself.
            if (!e.fileSystemEnabled()) vbs::throwError(vbs::ERR_CANT_CREATE);
            return readOnlyFileSystem(vbs::newFileSystemObject(e), filesRefused);
        });
    installEngine(engine.get());

    // A preview or check run whose script does not end would hold the window for good.
    const int limitSeconds = preview ? previewTimeLimit() : 0;
    std::optional<RunTimeLimit> limit;
    // Started only after installEngine, so that an expiry finds an engine to interrupt.
    if (limitSeconds > 0) limit.emplace(limitSeconds, [this] { interrupt(); });

    std::optional<ScriptFailure> failure;
    QString result;
    // The run's saves flush each folder once, when the run ends.
    files::FolderSyncBatch folderSyncs;
    try {
        if (m_scriptObserver) m_scriptObserver(script);
        if (m_photoListObserver && assembled) {
            // The photos this process will load, in order (a run split over processes takes some).
            QStringList paths;
            const bool perPhoto = drivenPerPhoto(assembled, m_photoHooks);
            for (int i = 0; i < int(assembled->photos.size()); ++i)
                if (!perPhoto || m_photoHooks->takes(i, int(assembled->photos.size())))
                    paths += assembled->photos[i].path;
            m_photoListObserver(paths);
        }
        vbs::Object fx = m_fxFactory();
        // Init runs on the bare object, before the script can see FX, and gives it the window's
        // imaging engine to work on.
        vbs::invokeByName(*fx, u"Init", vbs::InvokeKind::Method,
                          {vbs::Variant::fromObject(progress.engineObject())});
        engine->addObject(
            u"FX", vbs::Object(new ObservedFx(fx, progress, !m_photoHooks || m_photoHooks->writesFiles())));
        engine->addObject(u"Progress", vbs::Object(new ProgressObject(progress)));
        // The engine forgets an interrupt when one of its calls starts, so one that came before a
        // call is honoured here instead.
        if (!m_interruptRequested && !engine->addCode(toVbsString(script)))
            failure = failureOf(engine->lastError());
        if (!m_interruptRequested && !failure && drivenPerPhoto(assembled, m_photoHooks)) {
            // The hooks get fx itself, not the ObservedFx around it, so what they do with it is
            // not reported to the display by the wrapper.
            failure = runPhotos(*engine, *assembled, fx);
        } else if (!m_interruptRequested && !failure) {
            const vbs::Variant value = engine->run(u"Main");
            // An error in the script does not arrive as an exception here but is read from
            // lastError(). A Main that returns an object leaves the result empty.
            if (engine->lastError())
                failure = failureOf(engine->lastError());
            else if (!value.isObject())
                result = toQString(vbs::toStringLoose(value));
        }
    } catch (const vbs::ScriptError& e) {
        failure = ScriptFailure{e.number(), toQString(e.description()), 0};
    } catch (const std::exception& e) {
        failure = ScriptFailure{51, QString::fromLocal8Bit(e.what()), 0};
    }
    // The order matters: expired() is read while the limit still exists, the limit's thread is
    // then joined so it cannot interrupt any more, and the engine is withdrawn from interrupt()
    // before it is destroyed.
    const bool timedOut = limit && limit->expired();
    limit.reset();
    installEngine(nullptr);
    engine.reset();
    if (m_photoListObserver && assembled) m_photoListObserver({});
    // Imaging outside a run (views, the preview's own loads) must not inherit the request.
    imaging::clearInterrupt();

    // An expired limit works through interrupt(), so the request flag is set here too. Testing the
    // time-out first makes it count as a failure with a text instead of a silent interruption.
    if (timedOut) {
        m_interruptRequested = false;
        m_lastFailed = true;
        progress.endRun(RunEnd::ScriptError);
        return timeLimitText(limitSeconds);
    }
    if (m_interruptRequested.exchange(false)) {
        m_lastInterrupted = true;
        progress.endRun(RunEnd::Interrupted);
        return {};
    }
    if (failure) {
        m_lastFailed = true;
        result = reportFailure(script, preview, *failure, assembled);
        // Both conditions are needed: a script may have got past a refusal and failed later for
        // another reason, and a permission error may come from a file the system itself protects.
        if (preview && *filesRefused && failure->number == vbs::ERR_PERMISSION_DENIED)
            result +=
                CrLf + CrLf +
                QStringLiteral("Previews may read files but not create, write, move or delete them; the run "
                               "over your photos may.");
        progress.endRun(RunEnd::ScriptError);
        return result;
    }
    // Photos that failed while the hooks let the run go on make it count as failed, although it
    // ended normally and returns its result.
    m_lastFailed = m_photoFailed;
    progress.endRun(RunEnd::Finished);
    return result;
}

// Main is not called here. addCode has already loaded the script, so ProcessEffects can be called
// by name with one photo's path at a time.
std::optional<ScriptFailure> ScriptHost::runPhotos(vbs::Engine& engine, const engine::AssembledRun& assembled,
                                                   const vbs::Object& fx) {
    m_photoHooks->runStarting(fx, assembled.photos);
    const int count = int(assembled.photos.size());
    for (int i = 0; i < count && !m_interruptRequested; ++i) {
        if (!m_photoHooks->takes(i, count)) continue;
        PhotoEnd end;
        // The index and count refer to the whole list even when photos are skipped: a process that
        // takes the second and fourth of 4 photos reports indexes 1 and 3 with count 4.
        end.photo = {i, count, assembled.photos[i].path, assembled.photos[i].baseFolder};
        m_photoHooks->photoStarting(end.photo);
        QElapsedTimer clock;
        clock.start();
        engine.run(u"ProcessEffects", {vbs::Variant::fromString(toVbsString(end.photo.path))});
        end.milliseconds = clock.elapsed();
        if (engine.lastError()) {
            end.failure = failureOf(engine.lastError());
            end.statement = statementAt(assembled, end.failure->line);
            // The failure is copied first; clearing it lets the next photo start without the old
            // error.
            engine.clearError();
        }
        // An interrupted photo is not reported as finished. The run then ends without a failure,
        // and run() sees the request flag.
        if (m_interruptRequested) break;
        // The hooks' answer counts only after a failure: false ends the run with that error, true
        // notes it in m_photoFailed and goes on to the next photo.
        const bool goOn = m_photoHooks->photoFinished(end);
        if (!end.failure) continue;
        if (!goOn) return end.failure;
        m_photoFailed = true;
    }
    return std::nullopt;
}

// A preview gets the error as returned text and shows no box. Other runs show the box and return
// an empty string, so the caller has nothing more to display. The note is sent only when the
// failing line came from an effect switch.
QString ScriptHost::reportFailure(const QString& script, bool preview, const ScriptFailure& failure,
                                  const engine::AssembledRun* assembled) {
    if (preview) return previewErrorSummary(script, failure);
    m_ui.messageBox(errorBoxText(script, failure), QStringLiteral("Script Runtime Error"), Buttons::Ok,
                    Icon::None);
    if (m_noteSink && assembled) {
        if (const QString statement = statementAt(*assembled, failure.line); !statement.isEmpty())
            m_noteSink(QStringLiteral("The failing line %1 is your CommandLine statement: %2")
                           .arg(failure.line)
                           .arg(statement));
    }
    return {};
}

} // namespace qv::host
