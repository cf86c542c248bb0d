// The reference document data\index.rtf made from its Markdown source docs/reference.md: headings,
// paragraphs, lists, code blocks and tables. Every row of a member table ("| Member | ...") becomes an
// entry that starts with the member's name as scripts write it, "fx.Resize" in the FX sections and
// "progress.Show" in the Progress section, so that dynamic help finds it.
#pragma once

#include <QByteArray>
#include <QString>

namespace qv::editor {

QByteArray referenceRtf(const QString& markdown);

} // namespace qv::editor
