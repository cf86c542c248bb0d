// Assembly of the run script: the template filled with one ProcessEffects call per photo and the effects
// code.
#pragma once

#include "support/userinterface.h"

#include <QList>
#include <QString>

#include <functional>

namespace qv::engine {

// One line of the effects code and the CommandLine switch it came from.
struct EffectLine {
    int scriptLine = 0; // 1-based line of the run script
    QString statement;  // the line as written into the script
    QString switchText; // the switch as it stands in the CommandLine, "/" included
};

// One photo of the run, in the order of its ProcessEffects line.
struct AssembledPhoto {
    QString path;       // as written into its ProcessEffects line (system form)
    QString baseFolder; // the "/folderall:" folder it was found below; empty otherwise
};

struct AssembledRun {
    QString script;               // the run script
    QString commandLine;          // the CommandLine, changed when the save question was answered Yes
    int photoCount = 0;           // ProcessEffects lines written
    bool listsPhotos = false;     // the CommandLine has a "/files:", "/folder:" or "/folderall:" switch
    int effectsStartLine = 0;     // 1-based line where the effects code starts; 0 without the marker
    QList<EffectLine> effects;    // the effects lines in order
    QList<AssembledPhoto> photos; // the photos of the ProcessEffects lines, in order
    // The template's Main holds nothing but the ProcessEffects calls (as the default template's
    // does), so a host may make those calls itself, one photo at a time.
    bool mainOnlyProcessesPhotos = false;
};

// Receives one console message (no line break at the end).
using NoteSink = std::function<void(const QString&)>;

struct AssemblyOptions {
    // The default template in the system form; empty: the program folder + "Data\template.txt".
    QString defaultTemplate;
    // Console mode: told of each file-list entry, folder and include that matched nothing, and of each
    // file a folder holds that the ";"-separated list cannot carry. Without it these stay silent.
    NoteSink note;
};

// Builds the run script for commandLine, asking the "Possible Error" save question through ui when
// the text ends the program without saving. Folder expansion leaves out names holding a ";" (the file
// list would split them into other names) and files it has already listed: a file reached through
// two folder switches, or through a folder and the "/files:" list, is processed once. Paths are written into
// the script as exact string literals, whatever characters they hold.
AssembledRun AssembleRunScript(const QString& commandLine, support::UserInterface& ui,
                               const AssemblyOptions& options = {});

// A VBScript string literal (quotes included) that evaluates to text exactly: '"' doubled, control
// characters written as Chr(n).
QString scriptStringLiteral(const QString& text);

} // namespace qv::engine
