// The FileSystemObject of preview runs: it reads files and folders but refuses to create, write,
// move, copy or delete anything (error 70, Permission denied). Previews run on their own while the
// user is still typing, so a half-written statement must not act on the user's files.
#pragma once

#include "vbscript/dispatch.h"

#include <atomic>
#include <memory>

namespace qv::host {

// Wraps a FileSystemObject (or any object it hands out: File, Folder, collections, TextStream).
// refused is set whenever a call is refused, so the run's error report can say why.
vbs::Object readOnlyFileSystem(vbs::Object inner, std::shared_ptr<std::atomic<bool>> refused);

} // namespace qv::host
