// The colouring of a script: which style every character ends in after the colouring rules (numbers,
// command names, comment and statement lines, error patterns, in that order, later rules winning),
// worked out in one pass over the text, and the application of those styles to a document as a few
// format runs, touching only characters whose format differs.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>

#include <cstdint>
#include <vector>

class QTextDocument;

namespace qv::editor {

enum class ScriptStyle : std::uint8_t { Plain, Number, Command, Comment, Error };

// The colours and bold of the styles; the comment colour is the editor's CommentColor.
inline const QColor NumberColor{255, 0, 0};
inline const QColor CommandColor{20, 0, 150};
inline const QColor ErrorColor{166, 0, 0};
inline const QColor DefaultCommentColor{0, 150, 0};

// The format a style sets: colour, bold (only the error style) and italic off.
QTextCharFormat styleFormat(ScriptStyle style, const QColor& commentColor);

// VBScript's IsNumeric on a word of the script.
bool isNumericWord(QStringView word);

// The style of every character of text ("\n" between lines, the box's positions). The rules behave as
// the editor's forward case-insensitive searches do: a number is searched from a cursor that trails
// behind it by the separators skipped, a command name is found inside longer words, a line is found
// from where the previous coloured line ended.
std::vector<ScriptStyle> computeScriptStyles(QStringView text, const QStringList& commandList,
                                             const QStringList& errorPatterns);

// Formats document so that character i shows styles[i]; characters already so formatted are left
// alone, so an unchanged text costs no edit. Returns the number of runs formatted.
int applyScriptStyles(QTextDocument* document, const std::vector<ScriptStyle>& styles,
                      const QColor& commentColor);

} // namespace qv::editor
