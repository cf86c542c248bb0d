// EXIF into TIFF: the file's first directory is written again at the end with the added entries
// (sorted by tag, as TIFF requires), the sub-directories before it; the old directory stays unused.
#include "imaging/codecs/tiffexif.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

namespace qv::imaging::codecs {

namespace {

struct Order {
    bool big;
    uint32_t u16(std::span<const uint8_t> b, size_t at) const {
        return big ? uint32_t(b[at]) << 8 | b[at + 1] : uint32_t(b[at + 1]) << 8 | b[at];
    }
    uint32_t u32(std::span<const uint8_t> b, size_t at) const {
        return big ? u16(b, at) << 16 | u16(b, at + 2) : u16(b, at + 2) << 16 | u16(b, at);
    }
    void put16(std::vector<uint8_t>& o, uint32_t v) const {
        if (big)
            o.insert(o.end(), {uint8_t(v >> 8), uint8_t(v)});
        else
            o.insert(o.end(), {uint8_t(v), uint8_t(v >> 8)});
    }
    void put32(std::vector<uint8_t>& o, uint32_t v) const {
        put16(o, big ? v >> 16 : v & 0xFFFF);
        put16(o, big ? v & 0xFFFF : v >> 16);
    }
    void set32(std::vector<uint8_t>& o, size_t at, uint32_t v) const {
        std::vector<uint8_t> t;
        put32(t, v);
        std::copy(t.begin(), t.end(), o.begin() + ptrdiff_t(at));
    }
};

struct Entry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    std::vector<uint8_t> value; // in the target byte order; 4 bytes or fewer stay in the entry
    bool raw = false;           // an entry of the target file, copied as it stands
    uint32_t rawValue = 0;
};

size_t typeSize(uint32_t type) {
    switch (type) {
    case 1:
    case 2:
    case 6:
    case 7: return 1;
    case 3:
    case 8: return 2;
    case 4:
    case 9:
    case 11:
    case 13: return 4;
    case 5:
    case 10:
    case 12: return 8;
    default: return 0;
    }
}

// The entries of a directory of the EXIF block, values converted to the target order.
std::optional<std::vector<Entry>> readIfd(std::span<const uint8_t> t, Order from, Order to, size_t ifd) {
    if (ifd + 2 > t.size()) return std::nullopt;
    const uint32_t count = from.u16(t, ifd);
    std::vector<Entry> out;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t e = ifd + 2 + size_t(i) * 12;
        if (e + 12 > t.size()) return std::nullopt;
        Entry en{uint16_t(from.u16(t, e)), uint16_t(from.u16(t, e + 2)), from.u32(t, e + 4), {}};
        const size_t unit = typeSize(en.type);
        if (unit == 0 || en.count > (1u << 24)) continue;
        const size_t bytes = unit * en.count;
        const size_t at = bytes <= 4 ? e + 8 : from.u32(t, e + 8);
        if (at > t.size() || bytes > t.size() - at) continue;
        // Each element in the target order: pairs of 32-bit words for rationals, whole doubles swapped.
        const size_t element = en.type == 5 || en.type == 10 ? 4 : unit;
        for (size_t k = 0; k < bytes; k += element)
            for (size_t j = 0; j < element; ++j)
                en.value.push_back(t[at + k + (from.big == to.big ? j : element - 1 - j)]);
        out.push_back(std::move(en));
    }
    return out;
}

// Appends a directory (and its out-of-line values) at the end of out; returns its offset.
uint32_t writeIfd(std::vector<uint8_t>& out, Order o, std::vector<Entry> entries, uint32_t next) {
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    if (out.size() & 1) out.push_back(0);
    std::vector<size_t> valueAt(entries.size(), 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].raw || entries[i].value.size() <= 4) continue;
        if (out.size() & 1) out.push_back(0);
        valueAt[i] = out.size();
        out.insert(out.end(), entries[i].value.begin(), entries[i].value.end());
    }
    if (out.size() & 1) out.push_back(0);
    const auto offset = uint32_t(out.size());
    o.put16(out, uint32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        o.put16(out, e.tag);
        o.put16(out, e.type);
        o.put32(out, e.count);
        if (e.raw) {
            out.insert(out.end(), {uint8_t(e.rawValue >> 24), uint8_t(e.rawValue >> 16),
                                   uint8_t(e.rawValue >> 8), uint8_t(e.rawValue)});
        } else if (e.value.size() <= 4) {
            std::vector<uint8_t> v = e.value;
            v.resize(4, 0);
            out.insert(out.end(), v.begin(), v.end());
        } else {
            o.put32(out, uint32_t(valueAt[i]));
        }
    }
    o.put32(out, next);
    return offset;
}

// Tags of IFD0 that describe the pixels or their storage, or point elsewhere: never copied.
bool structural(uint32_t tag) {
    return (tag >= 0xFE && tag <= 0x10D) || (tag >= 0x111 && tag <= 0x12D && tag != 0x131 && tag != 0x132) ||
           tag == 0x13D || tag == 0x13E || tag == 0x13F || (tag >= 0x140 && tag <= 0x153) || tag == 0x201 ||
           tag == 0x202 || tag == 0x211 || tag == 0x212 || tag == 0x213 || tag == 0x214 || tag == 0x2BC ||
           tag == 0x83BB || tag == 0x8649 || tag == 0x8769 || tag == 0x8773 || tag == 0x8825 || tag == 0xA005;
}

} // namespace

std::vector<uint8_t> tiffWithExif(const std::vector<uint8_t>& tiff, std::span<const uint8_t> exif) {
    if (exif.size() >= 6 && std::memcmp(exif.data(), "Exif\0\0", 6) == 0) exif = exif.subspan(6);
    if (tiff.size() < 8 || exif.size() < 8) return tiff;
    const std::span<const uint8_t> t(tiff);
    if ((t[0] != 'I' && t[0] != 'M') || (exif[0] != 'I' && exif[0] != 'M')) return tiff;
    const Order to{t[0] == 'M'}, from{exif[0] == 'M'};
    if (to.u16(t, 2) != 42 || from.u16(exif, 2) != 42) return tiff;
    const size_t ifd0 = to.u32(t, 4);
    if (ifd0 + 2 > t.size()) return tiff;
    const uint32_t count = to.u16(t, ifd0);
    if (ifd0 + 2 + size_t(count) * 12 + 4 > t.size()) return tiff;
    std::vector<Entry> entries;
    std::map<uint32_t, bool> present;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t e = ifd0 + 2 + size_t(i) * 12;
        Entry en{uint16_t(to.u16(t, e)),
                 uint16_t(to.u16(t, e + 2)),
                 to.u32(t, e + 4),
                 {},
                 true,
                 uint32_t(t[e + 8]) << 24 | uint32_t(t[e + 9]) << 16 | uint32_t(t[e + 10]) << 8 | t[e + 11]};
        if (en.tag == 0x8769 || en.tag == 0x8825) continue; // replaced below
        present[en.tag] = true;
        entries.push_back(en);
    }
    const uint32_t next = to.u32(t, ifd0 + 2 + size_t(count) * 12);
    const auto exifIfd0 = readIfd(exif, from, to, from.u32(exif, 4));
    if (!exifIfd0) return tiff;

    std::vector<uint8_t> out = tiff;
    auto subDirectory = [&](uint16_t pointerTag) {
        for (const Entry& e : *exifIfd0)
            if (e.tag == pointerTag && e.value.size() == 4) {
                const uint32_t at = to.big == from.big ? from.u32(e.value, 0) : to.u32(e.value, 0);
                auto sub = readIfd(exif, from, to, at);
                if (!sub) return;
                std::erase_if(*sub, [](const Entry& s) { return s.tag == 0xA005; }); // interoperability
                std::vector<uint8_t> v;
                to.put32(v, writeIfd(out, to, std::move(*sub), 0));
                entries.push_back(Entry{pointerTag, 4, 1, v});
                return;
            }
    };
    subDirectory(0x8769);
    subDirectory(0x8825);
    for (const Entry& e : *exifIfd0)
        if (!structural(e.tag) && !present.count(e.tag)) entries.push_back(e);
    const uint32_t newIfd0 = writeIfd(out, to, std::move(entries), next);
    to.set32(out, 4, newIfd0);
    return out;
}

} // namespace qv::imaging::codecs
