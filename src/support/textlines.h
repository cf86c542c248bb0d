// Splitting text into lines whatever line endings it was written with (CR LF, LF or a lone CR).
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace qv::support {

// The lines of text: each CR LF, LF or lone CR ends one. A final line break gives a final empty line,
// so joining the result with one ending restores the text with that ending everywhere.
QStringList splitLines(QStringView text);

} // namespace qv::support
