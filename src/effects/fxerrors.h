// Errors of the FX object: imaging failures as script errors, and the atomic file writer for saves.
#pragma once

#include "imaging/imagingengine.h"
#include "vbscript/errors.h"

#include <exception>

namespace qv::effects {

// The source every FX error carries.
inline constexpr char16_t kErrorSource[] = u"FX";

// The script error for an imaging failure: the category's VBScript number, Source "FX", and a
// description naming the file (in the system's "\" form) and the reason.
vbs::ScriptError scriptErrorFrom(const imaging::ImagingError& error);

// Translates the exception being handled into a ScriptError with Source "FX". Script errors pass
// unchanged; out-of-memory becomes 7 naming currentFile (the engine's file, if any), a failed system
// call its errno's number, anything else 5. An interrupted operation ends the run (error 5000, fatal).
[[noreturn]] void rethrowAsScriptError(const std::string& currentFile = {});

// The writer FX plugs into an engine: the bytes of a save replace the target through the shared
// atomic replace, so a failed save leaves the old file as it was and no temporary file behind. A
// failure is thrown as ImagingError with the category of the failing call's errno.
imaging::FileWriter atomicFileWriter();

} // namespace qv::effects
