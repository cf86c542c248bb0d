// The two save-name edits of FX, on the system's "\" paths.
#include "effects/savename.h"

#include "support/filehelpers.h"

namespace qv::effects {

QString saveNameWithPrefix(const QString& saveName, const QString& prefix) {
    const QString folder = support::SplitPath(saveName, 1);
    const QString file = support::SplitPath(saveName, 2);
    return support::AddBackslash(folder) + prefix + file;
}

std::optional<QString> saveNameWithExtension(const QString& saveName, const QString& extension) {
    QString ext = extension;
    ext.remove(QLatin1Char('.'));
    const qsizetype length = saveName.size();
    if (length > 0) {
        for (const qsizetype distance : {4, 5, 3, 2, 6}) {
            const qsizetype at = length >= distance ? length - distance : 0;
            if (saveName.at(at) != QLatin1Char('.')) continue;
            if (distance > length) return std::nullopt;
            return saveName.left(length - distance) + QLatin1Char('.') + ext;
        }
    }
    return saveName + QLatin1Char('.') + ext;
}

} // namespace qv::effects
