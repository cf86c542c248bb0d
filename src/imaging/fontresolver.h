// Resolves a font family name and style to an installed font file through fontconfig.
#pragma once

#include <string>

namespace qv::imaging {

// The path of the installed font that best matches; Windows names with no installed face map to
// metric-compatible families ("Arial" to Liberation Sans and so on). Empty when no installed font is
// that family or one of its aliases (fontconfig would otherwise answer with its default font).
std::string resolveFontFile(const std::string& family, bool bold, bool italic);

} // namespace qv::imaging
