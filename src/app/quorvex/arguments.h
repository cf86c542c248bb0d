// The quorvex program's arguments: leading "--" options, then the CommandLine.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace qv::app {

// One option the program knows. takesValue: written "--name=value".
struct OptionSpec {
    QString name; // without the leading "--"
    QString help; // one line for --help
    bool takesValue = false;
};

// The options of this program; later front ends add theirs to this table.
const QList<OptionSpec>& knownOptions();

// What the arguments after the options ask for.
enum class Request {
    CommandLine, // the rest is a CommandLine (always so after a lone "--")
    FrontEnd,    // the first argument is "run": the conventional front end
    OpenScript,  // a single argument naming an existing .qv3 file: open it in the window
    Usage,       // a single "-h" or "-help"
};

struct ParsedArguments {
    QMap<QString, QString> options; // name (without "--") to value (empty without one)
    QString commandLine;            // the remaining arguments joined with one blank
    QStringList rest;               // the remaining arguments one by one
    QString error;                  // non-empty when the arguments are not valid
    Request request = Request::CommandLine;
    QString scriptFile; // OpenScript: the script file, absolute, native form

    bool has(const QString& name) const { return options.contains(name); }
};

// Options are the leading arguments that begin with "--". Then a first argument "run" asks for the
// conventional front end, a single argument naming an existing .qv3 file for that script in the window,
// a single "-h" or "-help" for the usage; anything else (and everything after a lone "--") is the
// CommandLine. arguments excludes the program name.
ParsedArguments parseArguments(const QStringList& arguments, const QList<OptionSpec>& known = knownOptions());

// Reads the option at arguments[i], written "--name", "--name=value" or, for an option with a value,
// "--name value" (i then moves to the value), into options. Returns the error, empty when it is valid.
QString readOption(const QStringList& arguments, qsizetype& i, const QList<OptionSpec>& known,
                   QMap<QString, QString>& options);

// The text of --help, listing the given options: the argument rule and the short form of the
// CommandLine syntax, pointing to docs/commandline.md and quorvex(1) for the whole.
QString helpText(const QList<OptionSpec>& options = knownOptions());

} // namespace qv::app
