// Registers the standard creatable objects with an engine: RegExp, Scripting.Dictionary and
// Scripting.FileSystemObject (the latter only while the host allows file access).
#include "vbscript/standardobjects.h"

#include "vbscript/dictionary.h"
#include "vbscript/engine.h"
#include "vbscript/errors.h"
#include "vbscript/filesystem.h"
#include "vbscript/regexp.h"

namespace vbs {

void registerStandardObjects(Engine& engine) {
    engine.registerCreatable(u"VBScript.RegExp", [](Engine&) { return newRegExp(); });
    engine.registerCreatable(u"Scripting.Dictionary", [](Engine& e) { return newDictionary(&e); });
    engine.registerCreatable(u"Scripting.FileSystemObject", [](Engine& e) {
        if (!e.fileSystemEnabled()) throwError(ERR_CANT_CREATE);
        return newFileSystemObject(e);
    });
}

} // namespace vbs
