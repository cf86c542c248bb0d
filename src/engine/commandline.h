// CommandLine syntax helpers and the two translations between CommandLine text and script text.
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace qv::engine {

// CommandLine text to script text: drops the "/files:" list, puts every "/fx.", "/progress." and
// "/func." statement on its own line.
QString CommandLineToScript(const QString& commandLine);

// Script text to CommandLine text: drops "//" and "\\" comment lines, joins the lines as switches.
QString ScriptToCommandLine(const QString& script);

// The value of the first occurrence of a value switch (name such as "/files:", letter case ignored):
// the text after the name up to the next "/" or the end, not trimmed; nullopt when absent.
std::optional<QString> switchValue(const QString& commandLine, const QString& name);

// True when text contains what, letter case ignored.
bool containsNoCase(const QString& text, const QString& what);

// True when text holds any switch of the CommandLine syntax ("/files:", "/fx.", "/exit"...).
bool hasKnownSwitch(const QString& text);

// When the value of the switch name is empty because a path written with "/" follows it directly
// ("/files:/home/me/a.jpg"): a note saying that paths are written with "\", with the path so written.
// rest is the text after the switch name. Empty text otherwise.
QString slashPathNote(const QString& name, const QString& rest);

// A line of script text that takes no part in a run once the text is turned into a CommandLine.
struct InactiveLine {
    int line = 0;            // 1-based
    QString text;            // the line as written
    bool cutBySlash = false; // a statement line cut short by a "/" in it
};
// The lines of script text (CR LF lines) that a run leaves out: statement lines that do not start
// with "fx.", "progress." or "cmd:" (an If, a Dim, a For, an indented statement), and statement
// lines holding a "/", which ends them there. Comment lines ("//", two backslashes, "'", "Rem") and blank
// lines are not listed.
QList<InactiveLine> inactiveScriptLines(const QString& script);
// The console note for one such line of the file named file (display form).
QString inactiveLineNote(const QString& file, const InactiveLine& line);

} // namespace qv::engine
