// The system's "\" path form, the program folder, data-file lookup and the application title.
#pragma once

#include <QString>

#include <string>

namespace qv::support {

// "Quorvex 3 Scripting Edition": the default message-box title and part of the settings path.
QString applicationTitle();
// The maker's name, as the program's version information gives it.
QString companyName();

// A "/" starts a new switch in a CommandLine, so the system writes paths with "\" on every platform.
// These two convert at the operating-system boundary: "\home\a.jpg" <-> "/home/a.jpg".
QString toNativePath(const QString& systemPath);
QString toSystemPath(const QString& nativePath);

// File names are bytes, the system's paths are text. A name that is not valid UTF-8 keeps each byte
// of it that UTF-8 cannot read as one of the code units U+DC80..U+DCFF (which valid text never
// holds), so that the name survives the trip from the folder listing through a script to the open
// and the save. The two functions are exact inverses on what the other produces.
QString decodeFileName(const std::string& bytes);
std::string encodeFileName(const QString& name);
// toNativePath and toSystemPath for native paths held as the operating system's bytes.
std::string toNativeBytes(const QString& systemPath);
QString fromNativeBytes(const std::string& nativePath);
// text as a terminal may show it: control characters, and with them the escape sequences a file name
// may hold, written as "\t", "\n", "\r", "\e" or "\xHH" ("\u0085" for the C1 range).
QString terminalSafe(const QString& text);
// terminalSafe for a message of several lines: line breaks (LF, or CR LF, written as LF) and tabs stay.
QString terminalSafeLines(const QString& text);
// A path as console messages show it: in the platform's form, terminal-safe.
QString displayPath(const QString& systemPath);

// The folder of the running executable in the system form, always ending in a backslash.
QString programFolder();

// The folder holding the program's data files (native form, no final separator): data/ beside the
// executable (the build tree) or <prefix>/share/quorvex/data (installed), whichever exists; the first
// one when neither does. setDataFolder overrides the choice (tests); an empty text restores it.
QString dataFolder();
void setDataFolder(const QString& nativeFolder);

// The sample scripts folder (native form): scripts/ beside the data folder, so scripts/ beside the
// executable in the build tree and <prefix>/share/quorvex/scripts when installed.
QString scriptsFolder();

// A data file named relative to the program folder in the system form, "Data\template.txt" or
// "data\commands.txt": a leading "data\" is optional and every part is matched without regard to
// letter case. Returns the system-form path of the existing file, or the path it would have in the
// data folder (names as written) when there is none.
QString dataFilePath(const QString& relativeSystemPath);

// Maps a path that the program builds from programFolder() onto the data folder: a system path
// whose folder part is the program folder and whose next part is "data" (any letter case) becomes
// dataFilePath of the rest. Any other path is returned unchanged.
QString resolveProgramPath(const QString& systemPath);

// The folder (system form, with final backslash) for files the program writes beside its data
// (preview output, check-run output): the data folder when it is writable, else a per-user data
// folder, created on demand.
QString writableDataFolder();

} // namespace qv::support
