// The reference pane's search for a command name (dynamic help), on its rich-text box.
#pragma once

#include <QString>

namespace qv::editor {

class RichTextBox;

// With dynamic help on: finds word in the whole document (case-insensitive, inside words). A hit past
// position 21 puts the caret at the end and then 20 characters before the hit, so the hit's line
// scrolls into view near the top with nothing highlighted; a hit at 0 to 21 stays selected; no hit
// changes nothing. Returns the hit's position or -1 (also when dynamic help is off).
int AutoFind(RichTextBox& box, const QString& word);

} // namespace qv::editor
