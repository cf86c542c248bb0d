// The conventional front end: "quorvex run SCRIPT.qv3 FILE... [OPTIONS]" turned into the CommandLine
// and options of an ordinary run.
#pragma once

#include "app/quorvex/arguments.h"

namespace qv::app {

// arguments.rest starts with "run": the script, then photos and folders in the platform's path form
// (a folder means its photos, with --recursive its subfolders' too) and options anywhere among them.
// Fills arguments.commandLine and adds the options; false with error set when they are unusable.
bool translateFrontEnd(ParsedArguments& arguments, const QList<OptionSpec>& known, QString& error);

} // namespace qv::app
