// readRtf: a reader of Rich Text Format for the reference pane. It shows the text of the documents
// that word processors write: paragraphs and line breaks, tabs, bold, italic, underline, size, colour
// (\colortbl) and font (\fonttbl), \'hh characters in the document's code page, \uN with its \ucN
// fallback, tables as rows of tab-separated cells; every destination it does not show is skipped.
#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace qv::editor {

struct RtfResult {
    bool ok = false;
    QString error; // why the document could not be shown; empty when ok
};

// Replaces the content of document by the RTF in data. On failure (no RTF, damaged) the document is
// left empty and error says why. Never reads past data, and runs in time linear in its size.
RtfResult readRtf(const QByteArray& data, QTextDocument* document);

} // namespace qv::editor
