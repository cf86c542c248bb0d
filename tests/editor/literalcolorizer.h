// The colouring rules carried out literally, step by step with the rich-text box's Find and selection,
// as the reference the one-pass colouring is compared with (tests and the colouring benchmark).
#pragma once

#include "editor/richtextbox.h"

#include <QColor>
#include <QStringList>

namespace qv::editor::test {

// Steps 3 to 9 of the colouring pass on box: reset, numbers, command names, lines, error patterns,
// selection restored.
void literalColorize(RichTextBox& box, const QStringList& commandList, const QStringList& errorPatterns,
                     const QColor& commentColor);

// The shown style of every character as one letter: p plain, n number, c command, g comment, e error,
// ? anything else; line breaks as "\n".
QString styleLetters(const RichTextBox& box, const QColor& commentColor);

} // namespace qv::editor::test
