// Error translation for the FX object and the atomic file writer it installs in its engine.
#include "effects/fxerrors.h"

#include "effects/clsqveffects.h"
#include "imaging/fileio.h"
#include "support/paths.h"

#include <QString>

#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

namespace qv::effects {

namespace {

vbs::ScriptError fxError(int number, const std::string& reason) {
    return vbs::ScriptError(number, vbs::fromUtf8(reason), kErrorSource);
}

} // namespace

vbs::ScriptError scriptErrorFrom(const imaging::ImagingError& error) {
    vbs::String description;
    if (!error.file().empty()) description = systemPath(error.file()) + u": ";
    description += vbs::fromUtf8(error.reason());
    if (error.category() == imaging::ErrorCategory::Interrupted) {
        // Ends the run as an interrupt does between statements: On Error Resume Next cannot catch it.
        vbs::ScriptError interrupted(vbs::ERR_INTERRUPTED, description, kErrorSource);
        interrupted.fatal = true;
        return interrupted;
    }
    return vbs::ScriptError(error.vbNumber(), description, kErrorSource);
}

void rethrowAsScriptError(const std::string& currentFile) {
    try {
        throw;
    } catch (const vbs::ScriptError&) {
        throw;
    } catch (const imaging::ImagingError& e) {
        throw scriptErrorFrom(e);
    } catch (const std::bad_alloc&) {
        throw fxError(vbs::ERR_OUT_OF_MEMORY, (currentFile.empty() ? std::string() : currentFile + ": ") +
                                                  "not enough memory for the image operation");
    } catch (const std::system_error& e) {
        const int err =
            e.code().category() == std::generic_category() || e.code().category() == std::system_category()
                ? e.code().value()
                : 0;
        if (err != 0) throw fxError(imaging::vbErrorNumber(imaging::categoryFromErrno(err)), e.what());
        throw fxError(vbs::ERR_INVALID_CALL, e.what());
    } catch (const std::exception& e) {
        throw fxError(vbs::ERR_INVALID_CALL, e.what());
    }
}

imaging::FileWriter atomicFileWriter() {
    return imaging::writeFileReplacing;
}

} // namespace qv::effects
