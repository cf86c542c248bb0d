// The batch options of quorvex (--out-dir, --if-exists, --keep-going, --log, --plan, --jobs, --shard,
// --strip-metadata) read from the parsed arguments and checked.
#pragma once

#include "app/quorvex/arguments.h"

#include "effects/runcontext.h"

#include <QString>

namespace qv::app {

struct BatchOptions {
    effects::SaveRules rules;
    bool keepGoing = false;
    QString logFile; // native; empty: no log
    int jobs = 1;    // worker processes
    int shard = 1;   // this process's slice, 1-based, of shardCount
    int shardCount = 1;
    int worker = 0; // a worker process of --jobs: its number, 1-based (0: not a worker)
    int workerCount = 0;

    // Any batch option given: the run goes without windows.
    bool active = false;

    // True when this process takes the photo at position of count: the shard's slice of the list
    // (consecutive positions), and of that every workerCount-th photo for a worker.
    bool takes(int position, int count) const;
};

// The options of the table below read from arguments; error receives the complaint about an
// unusable value (then the result is not to be used).
BatchOptions batchOptions(const ParsedArguments& arguments, QString& error);

// The batch options for the --help table.
QList<OptionSpec> batchOptionSpecs();

} // namespace qv::app
