// Format detection by signature; the extension only names formats without one.
#include "imaging/formatdetect.h"

#include "imaging/formattable.h"

#include <cstring>
#include <filesystem>
#include <string_view>
#include <utility>

namespace qv::imaging {

namespace {

bool startsWith(std::span<const uint8_t> b, const char* sig, size_t n) {
    return b.size() >= n && std::memcmp(b.data(), sig, n) == 0;
}

// A JPEG stream whose first frame header is SOF3 (lossless, Huffman).
bool isLosslessJpeg(std::span<const uint8_t> b) {
    size_t i = 2;
    while (i + 4 <= b.size()) {
        if (b[i] != 0xFF) return false;
        const uint8_t marker = b[i + 1];
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker == 0xC3) return true;
        if ((marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) ||
            marker == 0xDA)
            return false;
        const size_t len = size_t(b[i + 2]) << 8 | b[i + 3];
        if (len < 2) return false;
        i += 2 + len;
    }
    return false;
}

bool looksLikeIcon(std::span<const uint8_t> b) {
    if (b.size() < 22 || b[0] != 0 || b[1] != 0 || (b[2] != 1 && b[2] != 2) || b[3] != 0) return false;
    const size_t count = size_t(b[4]) | size_t(b[5]) << 8;
    const size_t offset = size_t(b[18]) | size_t(b[19]) << 8 | size_t(b[20]) << 16 | size_t(b[21]) << 24;
    return count >= 1 && b[9] == 0 && offset >= 6 + 16 * count && offset < b.size();
}

std::string lowerExtension(const std::string& fileName) {
    std::string ext = std::filesystem::path(fileName).extension().string();
    for (auto& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext.empty() ? ext : ext.substr(1);
}

} // namespace

DetectedFormat detectFormat(std::span<const uint8_t> b, const std::string& fileName) {
    const int byExt = formatFromExtension(lowerExtension(fileName));
    DetectedFormat d;
    if (startsWith(b, "\xFF\xD8\xFF", 3)) {
        d.code = byExt == FormatJif ? FormatJif : FormatJpeg;
        if (isLosslessJpeg(b)) d = {FormatLjp, "", true};
        return d;
    }
    if (startsWith(b, "\x89PNG\r\n\x1a\n", 8)) return {FormatPng, "", false};
    if (startsWith(b, "GIF87a", 6) || startsWith(b, "GIF89a", 6)) return {FormatGif, "", false};
    if (startsWith(b, "BM", 2)) {
        // A BMP with RLE compression is the ".rle" type; a .dib name keeps DIB.
        const bool rle =
            b.size() >= 34 && (b[30] == 1 || b[30] == 2) && b[31] == 0 && b[32] == 0 && b[33] == 0;
        int code = rle ? FormatRle : FormatBmp;
        if (byExt == FormatDib) code = FormatDib;
        return {code, "", false};
    }
    if (startsWith(b, "II*\0", 4) || startsWith(b, "MM\0*", 4)) return {FormatTiff, "", false};
    if (startsWith(b, "\xB1\x68\xDE\x3A", 4)) return {FormatDcx, "DCX", false};
    if (b.size() >= 4 && b[0] == 0x0A && b[1] <= 5 && b[2] <= 1) return {FormatPcx, "PCX", false};
    if (startsWith(b, "\xD7\xCD\xC6\x9A", 4) || startsWith(b, "\x01\x00\x09\x00", 4) ||
        startsWith(b, "\x02\x00\x09\x00", 4))
        return {FormatWmf, "WMF", false};
    if (startsWith(b, "\xFFWPC", 4)) return {FormatWpg, "", false};
    // Icons have a weak signature that a TGA header can also show: a .tga name wins, and the
    // directory must look sane (count, reserved byte, data offset inside the file).
    if (byExt == FormatTga) return {FormatTga, "TGA", false};
    if (looksLikeIcon(b)) return {FormatIco, "ICO", false};
    if (b.size() >= 2 && b[0] == 'P' && b[1] >= '1' && b[1] <= '6') {
        const int c = (b[1] == '1' || b[1] == '4')   ? FormatPbm
                      : (b[1] == '2' || b[1] == '5') ? FormatPgm
                                                     : FormatPpm;
        return {c, "", false};
    }
    if (startsWith(b, "RIFF", 4) && b.size() >= 12 && std::memcmp(b.data() + 8, "WEBP", 4) == 0)
        return {FormatWebp, "", false};
    if (startsWith(b, "\xFF\x0A", 2) || startsWith(b, "\0\0\0\x0CJXL \r\n\x87\n", 12))
        return {FormatJxl, "", false};
    if (b.size() >= 12 && std::memcmp(b.data() + 4, "ftyp", 4) == 0) {
        const bool avif = std::memcmp(b.data() + 8, "avi", 3) == 0;
        return {avif ? FormatAvif : FormatHeic, "", false};
    }
    // No signature matched: the extension decides.
    if (byExt == FormatTga) return {FormatTga, "TGA", false};
    if (byExt == FormatDib && b.size() >= 4 && (b[0] == 40 || b[0] == 12 || b[0] == 108 || b[0] == 124) &&
        b[1] == 0 && b[2] == 0 && b[3] == 0)
        return {FormatDib, "DIB", false};
    if (byExt == FormatPic) return {FormatPic, "", false};
    // An icon whose directory looked odd still goes to the icon reader, which judges it in full.
    if (byExt == FormatIco && startsWith(b, "\0\0", 2)) return {FormatIco, "ICO", false};
    return d;
}

int formatFromMagick(const std::string& m, int hintedCode) {
    if (hintedCode != FormatUnknown) return hintedCode;
    static const std::pair<std::string_view, int> codes[] = {
        {"JPEG", FormatJpeg}, {"PNG", FormatPng},   {"GIF", FormatGif},   {"GIF87", FormatGif},
        {"BMP", FormatBmp},   {"BMP2", FormatBmp},  {"BMP3", FormatBmp},  {"TIFF", FormatTiff},
        {"PCX", FormatPcx},   {"DCX", FormatDcx},   {"PBM", FormatPbm},   {"PGM", FormatPgm},
        {"PPM", FormatPpm},   {"PNM", FormatPpm},   {"TGA", FormatTga},   {"ICO", FormatIco},
        {"WMF", FormatWmf},   {"WPG", FormatWpg},   {"WEBP", FormatWebp}, {"HEIC", FormatHeic},
        {"HEIF", FormatHeic}, {"AVIF", FormatAvif}, {"JXL", FormatJxl},   {"RLE", FormatRle},
        {"DIB", FormatDib},
    };
    for (const auto& [name, code] : codes)
        if (m == name) return code;
    return FormatUnknown;
}

} // namespace qv::imaging
