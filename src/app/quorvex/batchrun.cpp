// The per-photo hooks of a quorvex run: photo facts for FX, failure lines, CSV log rows, the plan, and
// the worker processes of --jobs.
#include "app/quorvex/batchrun.h"

#include "effects/clsqveffects.h"
#include "support/consoleuserinterface.h"
#include "support/filehelpers.h"
#include "support/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <mutex>

namespace qv::app {

namespace {

QString cleaned(const QString& nativePath) {
    return QDir::cleanPath(QFileInfo(nativePath).absoluteFilePath());
}

QString nativeOf(const QString& systemPath) {
    return support::toNativePath(support::withoutTrailingBlanks(systemPath));
}

// A CSV field: quoted when it holds a comma, quote or line break.
QString csv(const QString& field) {
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"')) &&
        !field.contains(QLatin1Char('\n')) && !field.contains(QLatin1Char('\r')))
        return field;
    return QLatin1Char('"') + QString(field).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

const char LogHeader[] = "source,target,status,error,description,milliseconds\n";

std::mutex g_workersMutex;
std::vector<qint64> g_workers; // process ids of the running workers

} // namespace

BatchRun::BatchRun(BatchOptions options, std::FILE* out, std::FILE* err)
    : m_options(std::move(options)), m_out(out), m_err(err),
      m_context(std::make_shared<effects::RunContext>()) {
    m_context->rules = m_options.rules;
    if (!m_options.logFile.isEmpty()) {
        m_log.setFileName(m_options.logFile);
        // A worker appends to the log its parent started; a run of its own starts it afresh.
        const bool worker = m_options.workerCount > 0;
        if (!m_log.open(worker ? QIODevice::WriteOnly | QIODevice::Append
                               : QIODevice::WriteOnly | QIODevice::Truncate))
            m_logError =
                QStringLiteral("cannot write the log %1: %2").arg(m_options.logFile, m_log.errorString());
        else if (!worker) {
            m_log.write(LogHeader);
            m_log.flush();
        }
    }
}

void BatchRun::runStarting(const vbs::Object& fx, const QList<engine::AssembledPhoto>& photos) {
    (void)fx;
    m_sources.clear();
    for (const engine::AssembledPhoto& p : photos)
        m_sources.insert(cleaned(nativeOf(p.path)));
}

void BatchRun::photoStarting(const host::PhotoStart& photo) {
    m_context->beginPhoto(photo.position + 1, photo.count, nativeOf(photo.path),
                          photo.baseFolder.isEmpty() ? QString() : nativeOf(photo.baseFolder));
}

void BatchRun::logRow(const host::PhotoEnd& end, const QString& status) {
    if (!m_log.isOpen()) return;
    QStringList targets;
    for (const effects::SaveRecord& s : m_context->saves())
        targets << s.target;
    const QString row = QStringList{csv(nativeOf(end.photo.path)),
                                    csv(targets.join(QLatin1Char(';'))),
                                    status,
                                    end.failure ? QString::number(end.failure->number) : QStringLiteral("0"),
                                    csv(end.failure ? end.failure->description : QString()),
                                    QString::number(end.milliseconds)}
                            .join(QLatin1Char(',')) +
                        QLatin1Char('\n');
    // One write per row, flushed at once: a killed run keeps every row it finished, and rows of
    // several workers appending to the same file stay whole.
    m_log.write(row.toUtf8());
    m_log.flush();
}

bool BatchRun::photoFinished(const host::PhotoEnd& end) {
    const QString source = nativeOf(end.photo.path);
    QString status = QStringLiteral("ok");
    if (end.failure) {
        status = QStringLiteral("failed");
        ++m_failed;
    } else if (m_options.rules.plan) {
        status = QStringLiteral("planned");
    } else if (!m_context->saves().isEmpty() &&
               std::all_of(m_context->saves().begin(), m_context->saves().end(),
                           [](const effects::SaveRecord& s) { return s.skipped; })) {
        status = QStringLiteral("skipped");
    }
    logRow(end, status);
    const bool goOn = m_options.keepGoing || m_options.rules.plan;
    if (end.failure && goOn)
        support::writeUtf8(
            m_err, support::terminalSafeLines(QStringLiteral("quorvex: failed %1: error %2: %3%4\n")
                                                  .arg(source)
                                                  .arg(end.failure->number)
                                                  .arg(end.failure->description,
                                                       end.statement.isEmpty()
                                                           ? QString()
                                                           : QStringLiteral(" (in %1)").arg(end.statement))));
    if (m_options.rules.plan) {
        QString text = source + QLatin1Char('\n');
        if (end.failure) text += QStringLiteral("  (failed: the targets after the error are not known)\n");
        if (m_context->saves().isEmpty() && !end.failure) text += QStringLiteral("  (no save)\n");
        for (const effects::SaveRecord& s : m_context->saves()) {
            const QString target = cleaned(s.target);
            QStringList flags;
            if (s.skipped) flags << QStringLiteral("exists, skipped");
            if (!s.skipped && m_sources.contains(target)) {
                flags << QStringLiteral("OVERWRITES A SOURCE PHOTO");
                ++m_sourceOverwrites;
            }
            if (!s.skipped) {
                QStringList& writers = m_writers[target];
                if (!writers.isEmpty())
                    flags << QStringLiteral("ALSO WRITTEN BY %1").arg(writers.join(QStringLiteral(", ")));
                writers << source;
                ++m_planned;
            }
            text += QStringLiteral("  -> %1%2\n")
                        .arg(s.target, flags.isEmpty()
                                           ? QString()
                                           : QStringLiteral("   [%1]").arg(flags.join(QStringLiteral("; "))));
        }
        support::writeUtf8(m_out, support::terminalSafeLines(text));
    }
    return goOn;
}

bool BatchRun::finishPlan() {
    int shared = 0;
    for (auto it = m_writers.cbegin(); it != m_writers.cend(); ++it)
        shared += it.value().size() > 1 ? 1 : 0;
    support::writeUtf8(
        m_out, QStringLiteral("plan: %1 saves, %2 overwrite a source photo, %3 targets written by several "
                              "photos, %4 photos failed\n")
                   .arg(m_planned)
                   .arg(m_sourceOverwrites)
                   .arg(shared)
                   .arg(m_failed));
    return m_sourceOverwrites == 0 && shared == 0 && m_failed == 0;
}

int runWorkers(const QStringList& programArguments, const BatchOptions& options) {
    if (!options.logFile.isEmpty()) {
        QFile log(options.logFile);
        if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            support::writeUtf8(stderr, QStringLiteral("quorvex: cannot write the log %1: %2\n")
                                           .arg(options.logFile, log.errorString()));
            return 2;
        }
        log.write(LogHeader);
    }
    // The workers' arguments: the program's own without --jobs, each with its slice.
    QStringList base;
    for (qsizetype i = 0; i < programArguments.size(); ++i) {
        const QString& a = programArguments[i];
        if (a == QLatin1String("--")) {
            base << programArguments.mid(i);
            break;
        }
        if (a == QLatin1String("--jobs")) {
            ++i;
            continue;
        }
        if (a.startsWith(QLatin1String("--jobs="))) continue;
        base << a;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OMP_NUM_THREADS"),
               QStringLiteral("1")); // one thread each: N workers fill N cores
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int w = 1; w <= options.jobs; ++w) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->setInputChannelMode(QProcess::ForwardedInputChannel);
        p->setProcessEnvironment(env);
        p->setProgram(QCoreApplication::applicationFilePath());
        p->setArguments(QStringList{QStringLiteral("--worker=%1/%2").arg(w).arg(options.jobs)} + base);
        p->start();
        {
            std::lock_guard lock(g_workersMutex);
            if (p->processId() > 0) g_workers.push_back(p->processId());
        }
        workers.push_back(std::move(p));
    }
    int status = 0;
    for (auto& p : workers) {
        p->waitForFinished(-1);
        const int code = p->exitStatus() == QProcess::NormalExit ? p->exitCode() : 128 + 9;
        // Interrupted beats failed beats unusable arguments beats done.
        const auto rank = [](int c) { return c >= 128 ? 3 : c == 1 ? 2 : c == 2 ? 1 : 0; };
        if (rank(code) > rank(status)) status = code;
    }
    std::lock_guard lock(g_workersMutex);
    g_workers.clear();
    return status;
}

bool signalWorkers(int signal) {
    std::lock_guard lock(g_workersMutex);
    for (const qint64 pid : g_workers)
        ::kill(pid_t(pid), signal);
    return !g_workers.empty();
}

} // namespace qv::app
