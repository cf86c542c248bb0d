// The interface through which a dispatch hands an assembled run script to the script host.
#pragma once

#include "engine/runscriptassembler.h"

#include <QString>

namespace qv::engine {

// The script host implements this. runScript executes a run script and returns the run result:
// empty, or in preview mode the error summary of a failed run. runAssembled receives the whole
// assembly (photo count, where the effects code starts) for the progress display and error reports;
// by default it runs the script text alone.
class ScriptRunner {
public:
    virtual ~ScriptRunner() = default;
    virtual QString runScript(const QString& script, bool preview) = 0;
    virtual QString runAssembled(const AssembledRun& run, bool preview) {
        return runScript(run.script, preview);
    }
};

} // namespace qv::engine
