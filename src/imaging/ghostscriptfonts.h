// A font map for GraphicsMagick that names the installed URW base-35 fonts (see the .cpp for why).
#pragma once

#include <string>

namespace qv::imaging {

// Writes the map to the per-user cache folder (fallbackFolder when there is none) and points
// MAGICK_CONFIGURE_PATH at it, unless that variable is set already or GM's own map still finds its
// fonts. Must run before GM is initialised.
void installGhostscriptFontMap(const std::string& fallbackFolder);

} // namespace qv::imaging
