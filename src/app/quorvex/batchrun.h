// The per-photo side of a quorvex run: the run context FX reads (photo index and count, save rules),
// the --keep-going report, the --log rows and the --plan listing; and --jobs as worker processes.
#pragma once

#include "app/quorvex/batchoptions.h"
#include "host/photohooks.h"

#include <QFile>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace qv::app {

class BatchRun : public host::PhotoHooks {
public:
    // Messages go to err, the plan to out.
    BatchRun(BatchOptions options, std::FILE* out, std::FILE* err);

    // The context every FX of the run is given.
    std::shared_ptr<effects::RunContext> context() const { return m_context; }

    bool takes(int position, int count) const override { return m_options.takes(position, count); }
    bool writesFiles() const override { return !m_options.rules.plan; }
    void runStarting(const vbs::Object& fx, const QList<engine::AssembledPhoto>& photos) override;
    void photoStarting(const host::PhotoStart& photo) override;
    bool photoFinished(const host::PhotoEnd& end) override;

    // --plan: prints the summary line; true when no target overwrites a source photo or is written
    // by several photos and no photo failed.
    bool finishPlan();
    // A log given but not writable: the complaint; empty otherwise.
    const QString& logError() const { return m_logError; }

private:
    void logRow(const host::PhotoEnd& end, const QString& status);

    BatchOptions m_options;
    std::FILE* m_out;
    std::FILE* m_err;
    std::shared_ptr<effects::RunContext> m_context;
    QFile m_log;
    QString m_logError;
    QSet<QString> m_sources;              // cleaned native paths of every photo of the list
    QMap<QString, QStringList> m_writers; // plan: target -> the photos writing it
    int m_planned = 0, m_failed = 0, m_sourceOverwrites = 0;
};

// --jobs N: runs the program's own arguments in N worker processes (each "--worker=W/N", GraphicsMagick
// on one thread) over interleaved photos of the list, their messages passed through; the --log header
// is written here first. Returns the exit status: the worst of the workers'.
int runWorkers(const QStringList& programArguments, const BatchOptions& options);

// Passes a stop signal on to the running workers of runWorkers, which then finish their save in
// progress and end; false when there are none (not a --jobs run). Safe from any thread.
bool signalWorkers(int signal);

} // namespace qv::app
