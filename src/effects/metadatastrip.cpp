// Metadata removal on encoded bytes: JPEG segments and PNG chunks are dropped or their EXIF edited in
// place, so the image data is never decoded or re-encoded.
#include "effects/metadatastrip.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qv::effects {

namespace {

struct Tiff {
    std::vector<uint8_t>& b;
    bool little;

    bool fits(size_t at, size_t n) const { return at <= b.size() && n <= b.size() - at; }
    uint32_t u16(size_t at) const {
        return little ? uint32_t(b[at] | b[at + 1] << 8) : uint32_t(b[at] << 8 | b[at + 1]);
    }
    uint32_t u32(size_t at) const {
        return little ? uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                            uint32_t(b[at + 3]) << 24
                      : uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
                            uint32_t(b[at + 3]);
    }
    void put16(size_t at, uint32_t v) {
        b[at] = uint8_t(little ? v : v >> 8);
        b[at + 1] = uint8_t(little ? v >> 8 : v);
    }
};

size_t typeSize(uint32_t type) {
    static constexpr std::array<uint8_t, 13> sizes{0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return type < sizes.size() ? sizes[type] : 0;
}

constexpr uint32_t TagGps = 0x8825, TagExif = 0x8769;

// Zeros an entry's value where it lies outside the entry.
void zeroValue(Tiff& t, size_t entry) {
    const uint64_t size = uint64_t(typeSize(t.u16(entry + 2))) * t.u32(entry + 4);
    if (size <= 4) return;
    const size_t at = t.u32(entry + 8);
    if (t.fits(at, size_t(size))) std::fill_n(t.b.begin() + long(at), size_t(size), uint8_t(0));
}

// Zeros a whole directory: every value and the entries themselves.
void zeroDirectory(Tiff& t, size_t ifd) {
    if (!t.fits(ifd, 2)) return;
    const uint32_t n = t.u16(ifd);
    if (!t.fits(ifd + 2, size_t(n) * 12 + 4)) return;
    for (uint32_t i = 0; i < n; ++i)
        zeroValue(t, ifd + 2 + 12 * i);
    std::fill_n(t.b.begin() + long(ifd), 2 + size_t(n) * 12, uint8_t(0));
}

// Removes the entries whose tag `drop` names from the directory at ifd; a removed GPS pointer takes its
// directory with it. Returns the Exif sub-directory's offset (0 without one).
uint32_t scrubDirectory(Tiff& t, size_t ifd, const std::vector<uint32_t>& drop) {
    if (!t.fits(ifd, 2)) return 0;
    uint32_t n = t.u16(ifd);
    if (!t.fits(ifd + 2, size_t(n) * 12 + 4)) return 0;
    uint32_t exif = 0;
    for (uint32_t i = 0; i < n;) {
        const size_t entry = ifd + 2 + 12 * i;
        const uint32_t tag = t.u16(entry);
        if (std::find(drop.begin(), drop.end(), tag) == drop.end()) {
            if (tag == TagExif) exif = t.u32(entry + 8);
            ++i;
            continue;
        }
        if (tag == TagGps)
            zeroDirectory(t, t.u32(entry + 8));
        else
            zeroValue(t, entry);
        // The later entries and the next-directory offset move up by one entry.
        const size_t end = ifd + 2 + 12 * size_t(n) + 4;
        std::memmove(t.b.data() + entry, t.b.data() + entry + 12, end - entry - 12);
        std::fill_n(t.b.begin() + long(end - 12), 12, uint8_t(0));
        t.put16(ifd, --n);
    }
    return exif;
}

// The CRC of PNG chunks (ISO 3309).
uint32_t crc32(const uint8_t* data, size_t n) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i)
        c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

bool startsWith(std::span<const uint8_t> bytes, const char* text, size_t n) {
    return bytes.size() >= n && std::memcmp(bytes.data(), text, n) == 0;
}

constexpr char ExifId[] = "Exif\0\0";
constexpr char XmpId[] = "http://ns.adobe.com/xap/1.0/";

std::vector<uint8_t> jpegWithout(std::span<const uint8_t> f, MetadataStrip which) {
    std::vector<uint8_t> out(f.begin(), f.begin() + 2);
    size_t at = 2;
    while (at + 4 <= f.size() && f[at] == 0xFF) {
        const uint8_t marker = f[at + 1];
        if (marker == 0xDA || marker == 0xD9) break; // the scan: the rest is image data
        const size_t length = size_t(f[at + 2]) << 8 | f[at + 3];
        if (length < 2 || at + 2 + length > f.size()) break;
        const std::span<const uint8_t> body = f.subspan(at + 4, length - 2);
        bool keep = true;
        if (marker == 0xE1 && startsWith(body, ExifId, 6)) {
            if (which == MetadataStrip::All) {
                keep = false;
            } else {
                std::vector<uint8_t> tiff(body.begin() + 6, body.end());
                if (scrubExif(tiff, which)) {
                    out.insert(out.end(), f.begin() + long(at), f.begin() + long(at) + 10);
                    out.insert(out.end(), tiff.begin(), tiff.end());
                    at += 2 + length;
                    continue;
                }
            }
        } else if (marker == 0xE1 && startsWith(body, XmpId, sizeof XmpId - 1)) {
            keep = false;
        } else if (marker == 0xED) { // IPTC (Photoshop resources)
            keep = which == MetadataStrip::Gps;
        } else if (which == MetadataStrip::All) {
            // Comments and the other application segments go; JFIF, the colour profile and Adobe's
            // colour-transform segment stay, since readers need them to show the image right.
            keep =
                !(marker == 0xFE || (marker >= 0xE1 && marker <= 0xEF && marker != 0xE2 && marker != 0xEE));
        }
        if (keep) out.insert(out.end(), f.begin() + long(at), f.begin() + long(at + 2 + length));
        at += 2 + length;
    }
    out.insert(out.end(), f.begin() + long(std::min(at, f.size())), f.end());
    return out;
}

std::vector<uint8_t> pngWithout(std::span<const uint8_t> f, MetadataStrip which) {
    std::vector<uint8_t> out(f.begin(), f.begin() + 8);
    size_t at = 8;
    while (at + 12 <= f.size()) {
        const size_t length =
            size_t(f[at]) << 24 | size_t(f[at + 1]) << 16 | size_t(f[at + 2]) << 8 | f[at + 3];
        if (length > f.size() - at - 12) break;
        const std::string type(reinterpret_cast<const char*>(f.data() + at + 4), 4);
        const std::span<const uint8_t> data = f.subspan(at + 8, length);
        const size_t whole = length + 12;
        bool keep = true;
        if (type == "eXIf") {
            if (which == MetadataStrip::All) {
                keep = false;
            } else {
                std::vector<uint8_t> tiff(data.begin(), data.end());
                if (scrubExif(tiff, which)) {
                    out.insert(out.end(), f.begin() + long(at), f.begin() + long(at + 8));
                    out.insert(out.end(), tiff.begin(), tiff.end());
                    std::vector<uint8_t> typed(f.begin() + long(at + 4), f.begin() + long(at + 8));
                    typed.insert(typed.end(), tiff.begin(), tiff.end());
                    const uint32_t c = crc32(typed.data(), typed.size());
                    for (int s = 24; s >= 0; s -= 8)
                        out.push_back(uint8_t(c >> s));
                    at += whole;
                    continue;
                }
            }
        } else if (type == "iTXt" && startsWith(data, "XML:com.adobe.xmp", 17)) {
            keep = false;
        } else if (which == MetadataStrip::All &&
                   (type == "tEXt" || type == "zTXt" || type == "iTXt" || type == "tIME")) {
            keep = false;
        }
        if (keep) out.insert(out.end(), f.begin() + long(at), f.begin() + long(at + whole));
        at += whole;
    }
    out.insert(out.end(), f.begin() + long(std::min(at, f.size())), f.end());
    return out;
}

} // namespace

std::optional<MetadataStrip> metadataStripFrom(const std::u16string& name) {
    std::u16string lower;
    for (const char16_t c : name)
        lower += c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    if (lower == u"all") return MetadataStrip::All;
    if (lower == u"gps") return MetadataStrip::Gps;
    if (lower == u"private") return MetadataStrip::Private;
    return std::nullopt;
}

bool scrubExif(std::vector<uint8_t>& tiff, MetadataStrip which) {
    if (tiff.size() < 8 || !((tiff[0] == 'I' && tiff[1] == 'I') || (tiff[0] == 'M' && tiff[1] == 'M')))
        return false;
    Tiff t{tiff, tiff[0] == 'I'};
    std::vector<uint32_t> top{TagGps};
    std::vector<uint32_t> exif;
    if (which == MetadataStrip::Private) {
        top.push_back(0x013B);                           // Artist
        exif = {0xA430, 0xA431, 0xA435, 0xA420, 0x927C}; // owner, body and lens serial, unique id, maker note
    }
    const uint32_t sub = scrubDirectory(t, t.u32(4), top);
    if (sub != 0 && !exif.empty()) scrubDirectory(t, sub, exif);
    return true;
}

std::vector<uint8_t> withoutMetadata(std::span<const uint8_t> file, MetadataStrip which) {
    if (file.size() > 4 && file[0] == 0xFF && file[1] == 0xD8) return jpegWithout(file, which);
    if (startsWith(file, "\x89PNG\r\n\x1a\n", 8)) return pngWithout(file, which);
    return {file.begin(), file.end()};
}

} // namespace qv::effects
