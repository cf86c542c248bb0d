// The command catalogue (data\commands.txt) and the error patterns (data\errors.txt) as the editor
// reads them: one entry per CR LF-separated piece, empty pieces included.
#pragma once

#include <QString>
#include <QStringList>

namespace qv::editor {

struct CommandCatalogue {
    QStringList CommandList;   // command names: each line's part before its first blank, in file order
    QStringList ErrorPatterns; // whole lines with every "{vbcrlf}" made a CR LF
};

// Reads both files (system-form paths). A missing, unreadable or empty file gives an empty list.
CommandCatalogue LoadCommandCatalogue(const QString& commandsPath, const QString& errorsPath);
// The same from the two files' texts.
CommandCatalogue catalogueFromTexts(const QString& commandsText, const QString& errorsText);

} // namespace qv::editor
