// The open-file, save-file and folder dialogs, reached through the process-wide user interface.
#include "support/filehelpers.h"
#include "support/paths.h"

namespace qv::support {

QString OpenFileDialog(const QString& filter, const QString& defaultExt, const QString& initialFolder,
                       DialogFlags flags, int bufferLength) {
    const QStringList chosen =
        userInterface().openFileDialog(filter, defaultExt, toNativePath(initialFolder), flags, bufferLength);
    QStringList paths;
    for (const QString& native : chosen)
        if (!native.isEmpty()) paths << toSystemPath(native);
    return paths.join(QLatin1Char(';'));
}

QString SaveFileDialog(const QString& filter, const QString& defaultExt, const QString& initialFolder,
                       DialogFlags flags) {
    const QString chosen =
        userInterface().saveFileDialog(filter, defaultExt, toNativePath(initialFolder), flags);
    return chosen.isEmpty() ? QString() : toSystemPath(chosen);
}

QString BrowseForFolder(const QString& title, const QString& startFolder, bool newStyle, bool newFolderButton,
                        bool editBox) {
    const QString chosen =
        userInterface().browseForFolder(title, toNativePath(startFolder), newStyle, newFolderButton, editBox);
    return chosen.isEmpty() ? QString() : toSystemPath(chosen);
}

} // namespace qv::support
