// File, path and dialog helpers on the system's "\" paths.
#pragma once

#include "files/atomicfile.h"
#include "support/userinterface.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace qv::support {

// The 21 image patterns, ";"-separated, in their fixed order.
QString imageTypeList();
// The image filter of the file dialogs, built from imageTypeList().
QString imageFilter();

// text with suffix appended unless its last character equals suffix.
QString EnsureSuffix(const QString& text, const QString& suffix);
// A path ending in a backslash; an empty path gives "\".
QString AddBackslash(const QString& path);
// Trailing blanks are not part of a path, as on the platform the system was made for; callers pass
// paths cut from a CommandLine that still carry the blank before the next switch.
QString withoutTrailingBlanks(const QString& path);

// Existence tests; trailing blanks of the path are insignificant.
bool FileExists(const QString& path); // an existing file (not a folder)
bool DirExists(const QString& path);  // an existing folder or file

// The files of folder matching the ";"-separated patterns (letter case ignored, "*" and "?"), grouped
// by pattern in pattern order, names in order within a pattern; then, when recursive, each subfolder's
// results in name order. Hidden files and folders are left out, and so are names holding a backslash,
// which the system's paths cannot express. A folder reached twice through links is searched once.
QStringList FindFiles(const QString& folder, const QString& patterns, bool recursive);

// True when the path's extension, lower-cased, occurs in imageTypeList() after its first character
// (a substring search: "jp" and "b" count too; no extension does not).
bool IsSupportedImage(const QString& path);
// The text after the last "." of the file name; empty when there is none.
QString GetExtension(const QString& path);
// part 1: the folder with its final backslash; part 2: the file name. Any other part shows the error
// message through userInterface() and gives empty text.
QString SplitPath(const QString& path, int part);
// The length in bytes of the file at path (trailing blanks insignificant); -1 when it is no file.
qint64 fileLength(const QString& path);
// The file's size in unit 0 (Bytes) to 4 (TB); formatted: digit groups and the unit's suffix.
QString FormatFileSize(const QString& path, int unit, bool formatted);

// The whole file as text: UTF-8 when its bytes are valid UTF-8, Windows-1252 otherwise. A missing or
// unreadable file gives empty text.
QString ReadTextFile(const QString& path);
// text with every line break, LF, CR LF or a lone CR, written as CR LF.
QString withCrLfLineBreaks(const QString& text);
// A script file, command file or template: ReadTextFile with its line breaks made CR LF, so files
// written on any system read alike.
QString ReadScriptFile(const QString& path);
// Replaces the file with text followed by CR LF, written as UTF-8 through writeFileAtomically.
// Returns empty text; throws files::AtomicWriteError when the file cannot be written (the old one stays).
QString WriteTextFile(const QString& path, const QString& text);
// files::writeFileAtomically on a native path given as QString.
void writeFileAtomically(const QString& nativePath, QByteArrayView data);

// The program version, "3.0.0.36" for this release.
QString AppVersionText();
// The three numbers of the program version (3, 0 and 36 for this release).
struct AppVersion {
    int majorNumber;
    int minorNumber;
    int revision;
};
AppVersion appVersion();

// The dialogs, through userInterface(); paths in and out in the system form. OpenFileDialog returns
// one path, or several joined with ";" (folder joined to each name), or empty text when cancelled.
QString OpenFileDialog(const QString& filter, const QString& defaultExt, const QString& initialFolder,
                       DialogFlags flags, int bufferLength);
QString SaveFileDialog(const QString& filter, const QString& defaultExt, const QString& initialFolder,
                       DialogFlags flags);
QString BrowseForFolder(const QString& title, const QString& startFolder, bool newStyle, bool newFolderButton,
                        bool editBox);

} // namespace qv::support
