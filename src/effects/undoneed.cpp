// The text test behind the engine's undo copies.
#include "effects/undoneed.h"

namespace qv::effects {

bool scriptMayUndo(const QString& script) {
    for (const char* word : {"undo", "execute", "eval"})
        if (script.contains(QLatin1String(word), Qt::CaseInsensitive)) return true;
    return false;
}

} // namespace qv::effects
