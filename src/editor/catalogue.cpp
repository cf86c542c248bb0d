// Reading the command catalogue and the error patterns.
#include "editor/catalogue.h"

#include "support/filehelpers.h"

namespace qv::editor {

namespace {

// The file's pieces between CR LF pairs; an empty text has none.
QStringList pieces(const QString& text) {
    if (text.isEmpty()) return {};
    return text.split(QStringLiteral("\r\n"));
}

} // namespace

CommandCatalogue catalogueFromTexts(const QString& commandsText, const QString& errorsText) {
    CommandCatalogue catalogue;
    for (const QString& line : pieces(commandsText))
        catalogue.CommandList << line.section(QLatin1Char(' '), 0, 0);
    for (QString pattern : pieces(errorsText))
        catalogue.ErrorPatterns << pattern.replace(QStringLiteral("{vbcrlf}"), QStringLiteral("\r\n"));
    return catalogue;
}

CommandCatalogue LoadCommandCatalogue(const QString& commandsPath, const QString& errorsPath) {
    return catalogueFromTexts(support::ReadTextFile(commandsPath), support::ReadTextFile(errorsPath));
}

} // namespace qv::editor
