// What a batch run needs of the host around each photo: which photos of the list this process takes,
// the photo's place before its effects run, and its outcome after, saying whether a failed
// photo ends the run or the run goes on with the next one.
#pragma once

#include "engine/runscriptassembler.h"
#include "vbscript/engine.h"

#include <QString>

#include <optional>

namespace qv::host {

// What the error report reads of a failure: number, description and the 1-based script line (0 or
// a line outside the script when the engine names none).
struct ScriptFailure {
    int number = 0;
    QString description;
    int line = 0;
};

struct PhotoStart {
    int position = 0; // 0-based in the run's whole photo list
    int count = 0;    // photos in the whole list
    QString path;     // as in its ProcessEffects line (system form)
    QString baseFolder;
};

struct PhotoEnd {
    PhotoStart photo;
    std::optional<ScriptFailure> failure;
    QString statement; // the CommandLine switch of the failing line; empty when none
    qint64 milliseconds = 0;
};

class PhotoHooks {
public:
    virtual ~PhotoHooks() = default;
    // True when this process takes the photo at position (of count); the others are left to other
    // processes, so every photo keeps its place in the whole list.
    virtual bool takes(int position, int count) const = 0;
    // False when the run's saves are recorded instead of written (a plan).
    virtual bool writesFiles() const { return true; }
    // Once per run, with the run's FX object and whole photo list, before the first photo.
    virtual void runStarting(const vbs::Object& fx, const QList<engine::AssembledPhoto>& photos) {
        (void)fx;
        (void)photos;
    }
    virtual void photoStarting(const PhotoStart& photo) = 0;
    // After the photo's effects; for a failed photo, true goes on with the next photo (the failure
    // has then been told by the hooks) and false ends the run with the usual error report.
    virtual bool photoFinished(const PhotoEnd& end) = 0;
};

} // namespace qv::host
