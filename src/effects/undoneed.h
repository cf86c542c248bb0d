// Whether a run script can ask the imaging engine for Undo, judged from its text before it runs.
#pragma once

#include <QString>

namespace qv::effects {

// True when the script names Undo anywhere (code, string or comment: a false alarm only costs the
// copies) or builds code at run time (Execute, ExecuteGlobal, Eval), which could name it unseen.
// When false, no statement of the script can reach FX.Undo, so the engine need keep no undo copy.
bool scriptMayUndo(const QString& script);

} // namespace qv::effects
