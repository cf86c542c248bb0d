// The terminal boundary of a CommandLine: relative paths typed in a shell become absolute.
#pragma once

#include <QString>

namespace qv::app {

// A CommandLine typed at the terminal names files relative to the shell's current folder, which
// nothing inside the program knows about: a relative save name would land at the filesystem root.
// Returns commandLine with these made absolute (system form) from currentFolder (native form):
// - each "/files:" entry that names an existing file from currentFolder; the others stay as they are,
//   so a bare name is still looked up in the folder of the entry before it;
// - each "/folder:" and "/folderall:" piece and the "/scriptfile:" value;
// - every "/loadcmdscript:" and "/loadqv3script:" path; a "/loadqv3script:" path found neither from
//   currentFolder nor as it stands is looked up in scriptsFolder (native form), so the sample
//   scripts can be named by their bare name.
// Blanks around a value stay where they were; absolute paths ("\..." ) are left alone.
QString absoluteCommandLinePaths(const QString& commandLine, const QString& currentFolder,
                                 const QString& scriptsFolder);

} // namespace qv::app
