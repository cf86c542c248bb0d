// Font look-up through fontconfig, with a small map for Windows UI families and a per-process cache.
#include "imaging/fontresolver.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace qv::imaging {

namespace {

// Families that fontconfig's own aliases do not cover; the others (Arial, Times New Roman, Courier New)
// are mapped by the metric aliases that come with the Liberation fonts.
std::string substituteFamily(const std::string& family) {
    std::string lower = family;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (lower.empty() || lower == "ms sans serif" || lower == "ms shell dlg" || lower == "ms shell dlg 2")
        return "sans-serif";
    if (lower == "ms serif") return "serif";
    if (lower == "verdana" || lower == "tahoma") return "DejaVu Sans";
    return family;
}

std::string lowered(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool isGeneric(const std::string& lowerFamily) {
    for (const char* g : {"sans-serif", "sans", "serif", "monospace", "mono", "cursive", "fantasy",
                          "system-ui", "emoji", "math"})
        if (lowerFamily == g) return true;
    return false;
}

std::vector<std::string> familiesOf(FcPattern* p) {
    std::vector<std::string> out;
    FcChar8* f = nullptr;
    for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &f) == FcResultMatch; ++i)
        out.push_back(lowered(reinterpret_cast<const char*>(f)));
    return out;
}

std::string lookUp(const std::string& family, bool bold, bool italic) {
    static std::once_flag initOnce;
    std::call_once(initOnce, [] { FcInit(); });
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return {};
    const std::string name = substituteFamily(family);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Only scalable fonts: GraphicsMagick renders them through FreeType.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    // The family and its aliases (Arial -> Liberation Sans) come before the list that a generic family
    // expands to, which fontconfig appends for any name; a match outside them is another font.
    static const std::vector<std::string> genericHeads = [] {
        std::vector<std::string> heads;
        for (const char* g : {"sans-serif", "serif", "monospace"}) {
            FcPattern* p = FcPatternCreate();
            FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(g));
            FcConfigSubstitute(nullptr, p, FcMatchPattern);
            const auto families = familiesOf(p);
            if (!families.empty()) heads.push_back(families.front());
            FcPatternDestroy(p);
        }
        return heads;
    }();
    const auto families = familiesOf(pattern);
    std::vector<std::string> accepted;
    for (size_t i = 0; i < families.size(); ++i) {
        if (i > 0 && std::find(genericHeads.begin(), genericHeads.end(), families[i]) != genericHeads.end())
            break;
        accepted.push_back(families[i]);
    }
    const bool anyFont = isGeneric(lowered(name)); // a generic family takes whatever it maps to
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string path;
    FcChar8* file = nullptr;
    bool sameFamily = anyFont;
    if (match)
        for (const std::string& f : familiesOf(match))
            sameFamily = sameFamily || std::find(accepted.begin(), accepted.end(), f) != accepted.end();
    if (match && sameFamily && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        path = reinterpret_cast<const char*>(file);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return path;
}

} // namespace

std::string resolveFontFile(const std::string& family, bool bold, bool italic) {
    static std::mutex mutex;
    static std::map<std::tuple<std::string, bool, bool>, std::string> cache;
    const auto key = std::make_tuple(family, bold, italic);
    std::lock_guard lock(mutex);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::string path = lookUp(family, bold, italic);
    cache.emplace(key, path);
    return path;
}

} // namespace qv::imaging
