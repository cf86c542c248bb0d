// Points GraphicsMagick's font map at the URW base-35 fonts where its own map names files that are gone.
#include "imaging/ghostscriptfonts.h"

#include "imaging/magicktemp.h"

#include "files/atomicfile.h"
#include "files/regularfile.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace qv::imaging {

namespace {

namespace fs = std::filesystem;

// GM's built-in map points to the old Ghostscript font files (/usr/share/fonts/type1/gsfonts), which
// Debian 12 no longer ships; the same 35 faces are installed as the URW base-35 fonts under new names.
// GM's metafile renderer finds the fonts of a metafile's text only through this map.
struct Face {
    const char* name;
    const char* family;
    int weight;
    const char* style;
    const char* file; // base name in the URW folder
};

constexpr Face kFaces[] = {
    {"AvantGarde-Book", "AvantGarde", 400, "normal", "URWGothic-Book"},
    {"AvantGarde-BookOblique", "AvantGarde", 400, "oblique", "URWGothic-BookOblique"},
    {"AvantGarde-Demi", "AvantGarde", 600, "normal", "URWGothic-Demi"},
    {"AvantGarde-DemiOblique", "AvantGarde", 600, "oblique", "URWGothic-DemiOblique"},
    {"Bookman-Demi", "Bookman", 600, "normal", "URWBookman-Demi"},
    {"Bookman-DemiItalic", "Bookman", 600, "italic", "URWBookman-DemiItalic"},
    {"Bookman-Light", "Bookman", 300, "normal", "URWBookman-Light"},
    {"Bookman-LightItalic", "Bookman", 300, "italic", "URWBookman-LightItalic"},
    {"Courier", "Courier", 400, "normal", "NimbusMonoPS-Regular"},
    {"Courier-Bold", "Courier", 700, "normal", "NimbusMonoPS-Bold"},
    {"Courier-Oblique", "Courier", 400, "oblique", "NimbusMonoPS-Italic"},
    {"Courier-BoldOblique", "Courier", 700, "oblique", "NimbusMonoPS-BoldItalic"},
    {"Helvetica", "Helvetica", 400, "normal", "NimbusSans-Regular"},
    {"Helvetica-Bold", "Helvetica", 700, "normal", "NimbusSans-Bold"},
    {"Helvetica-Oblique", "Helvetica", 400, "italic", "NimbusSans-Italic"},
    {"Helvetica-BoldOblique", "Helvetica", 700, "italic", "NimbusSans-BoldItalic"},
    {"Helvetica-Narrow", "Helvetica Narrow", 400, "normal", "NimbusSansNarrow-Regular"},
    {"Helvetica-Narrow-Oblique", "Helvetica Narrow", 400, "oblique", "NimbusSansNarrow-Oblique"},
    {"Helvetica-Narrow-Bold", "Helvetica Narrow", 700, "normal", "NimbusSansNarrow-Bold"},
    {"Helvetica-Narrow-BoldOblique", "Helvetica Narrow", 700, "oblique", "NimbusSansNarrow-BoldOblique"},
    {"NewCenturySchlbk-Roman", "NewCenturySchlbk", 400, "normal", "C059-Roman"},
    {"NewCenturySchlbk-Italic", "NewCenturySchlbk", 400, "italic", "C059-Italic"},
    {"NewCenturySchlbk-Bold", "NewCenturySchlbk", 700, "normal", "C059-Bold"},
    {"NewCenturySchlbk-BoldItalic", "NewCenturySchlbk", 700, "italic", "C059-BdIta"},
    {"Palatino-Roman", "Palatino", 400, "normal", "P052-Roman"},
    {"Palatino-Italic", "Palatino", 400, "italic", "P052-Italic"},
    {"Palatino-Bold", "Palatino", 700, "normal", "P052-Bold"},
    {"Palatino-BoldItalic", "Palatino", 700, "italic", "P052-BoldItalic"},
    {"Symbol", "Symbol", 400, "normal", "StandardSymbolsPS"},
    {"Times-Roman", "Times", 400, "normal", "NimbusRoman-Regular"},
    {"Times-Bold", "Times", 700, "normal", "NimbusRoman-Bold"},
    {"Times-Italic", "Times", 400, "italic", "NimbusRoman-Italic"},
    {"Times-BoldItalic", "Times", 700, "italic", "NimbusRoman-BoldItalic"},
    {"ZapfChancery-MediumItalic", "ZapfChancery", 500, "italic", "Z003-MediumItalic"},
    {"ZapfDingbats", "ZapfDingbats", 400, "normal", "D050000L"},
};

constexpr const char* kOldFolder = "/usr/share/fonts/type1/gsfonts";
constexpr const char* kUrwFolder = "/usr/share/fonts/type1/urw-base35";

std::string fontMap() {
    std::ostringstream out;
    std::error_code ec;
    out << "<?xml version=\"1.0\"?>\n<typemap>\n";
    for (const Face& f : kFaces) {
        const fs::path glyphs = fs::path(kUrwFolder) / (std::string(f.file) + ".t1");
        if (!fs::exists(glyphs, ec)) continue;
        const fs::path metrics = fs::path(kUrwFolder) / (std::string(f.file) + ".afm");
        out << "  <type name=\"" << f.name << "\" fullname=\"" << f.name << "\" family=\"" << f.family
            << "\" foundry=\"URW\" weight=\"" << f.weight << "\" style=\"" << f.style
            << "\" stretch=\"normal\" format=\"type1\" metrics=\"" << metrics.string() << "\" glyphs=\""
            << glyphs.string() << "\" />\n";
    }
    out << "</typemap>\n";
    return out.str();
}

} // namespace

void installGhostscriptFontMap(const std::string& fallbackFolder) {
    std::error_code ec;
    // Leave alone a configuration the user chose, and systems where GM's own map still works.
    if (std::getenv("MAGICK_CONFIGURE_PATH") || fs::is_directory(kOldFolder, ec) ||
        !fs::is_directory(kUrwFolder, ec))
        return;
    // The map lives in the per-user cache and is written only when the installed fonts changed, so
    // that no run (however it ends) leaves a copy behind.
    std::string folder = imagingCacheFolder();
    if (folder.empty()) folder = fallbackFolder;
    if (folder.empty()) return; // without the map, metafiles with text are refused
    const fs::path file = fs::path(folder) / "type.mgk";
    const std::string map = fontMap();
    std::vector<uint8_t> present;
    try {
        files::RegularFile(file.string()).readRest(present);
    } catch (const files::FileReadError&) {
        present.clear(); // no map yet: written below
    }
    if (!std::equal(present.begin(), present.end(), map.begin(), map.end())) {
        try {
            files::writeFileAtomically(file.string(), std::string_view(map));
        } catch (const files::AtomicWriteError&) {
            return;
        }
    }
    setenv("MAGICK_CONFIGURE_PATH", folder.c_str(), 0);
}

} // namespace qv::imaging
