// Where GraphicsMagick keeps its temporary files (disk pixel caches, coder scratch files) and where
// our font map for it lives, so that a killed process leaves nothing behind for long.
#pragma once

#include <string>

namespace qv::imaging {

// Makes a folder of this process, <temp>/qv-gm-<uid>/<pid>, points MAGICK_TMPDIR at it (unless the
// user set that variable) and removes it at exit. Folders of processes of this user that are no
// longer running (killed, so their exit did not run) are removed first. Must run before GM is
// initialised; returns the folder, or empty text when none could be made (GM then uses its default).
std::string installMagickTemporaryFolder();

// The per-user cache folder of the imaging engine ($XDG_CACHE_HOME or ~/.cache, then
// "quorvex/imaging"), created when missing; empty text when there is none.
std::string imagingCacheFolder();

} // namespace qv::imaging
