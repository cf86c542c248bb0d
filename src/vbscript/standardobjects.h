// The standard objects a script can create: the factories behind New RegExp and CreateObject.
#pragma once

#include "vbscript/dictionary.h"
#include "vbscript/filesystem.h"
#include "vbscript/regexp.h"

namespace vbs {

class Engine;

// Registers "VBScript.RegExp", "Scripting.Dictionary" and "Scripting.FileSystemObject" (which
// raises 429 while the engine's file access is switched off). Called by the Engine constructor.
void registerStandardObjects(Engine& engine);

} // namespace vbs
