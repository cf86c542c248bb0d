// Reading and rewriting the Orientation tag of an EXIF block, bounds-checked against damaged blocks.
#include "imaging/exiforientation.h"

#include <cstring>
#include <optional>

namespace qv::imaging {

namespace {

// Patches a few fields of an EXIF block in a copy of the same length, so no offset inside it has
// to move. Reading and resetting the orientation share one bounds-checked search of the first
// directory, which yields a position in the whole block and the byte order. The update after an
// edit instead walks the directories through a small view that reads and writes in the block's own
// byte order. A block that fails the checks comes back as an unchanged copy, or reads as
// orientation 1.
constexpr uint16_t kOrientationTag = 0x0112;

// Offset (into the block) of the Orientation entry's value, plus the byte order.
struct TagLocation {
    size_t valueOffset;
    bool bigEndian;
};

std::optional<TagLocation> findOrientation(std::span<const uint8_t> exif) {
    size_t base = 0;
    // TIFF offsets count from the byte-order mark, so the six-byte prefix is skipped here and
    // added back to the returned offset.
    if (exif.size() >= 6 && std::memcmp(exif.data(), "Exif\0\0", 6) == 0) base = 6;
    if (exif.size() < base + 8) return std::nullopt;
    const uint8_t* t = exif.data() + base;
    const size_t n = exif.size() - base;
    bool big;
    if (t[0] == 'M' && t[1] == 'M')
        big = true;
    else if (t[0] == 'I' && t[1] == 'I')
        big = false;
    else
        return std::nullopt;
    auto u16 = [&](size_t at) -> uint32_t {
        return big ? (uint32_t(t[at]) << 8 | t[at + 1]) : (uint32_t(t[at + 1]) << 8 | t[at]);
    };
    auto u32 = [&](size_t at) -> uint32_t {
        return big ? (u16(at) << 16 | u16(at + 2)) : (u16(at + 2) << 16 | u16(at));
    };
    if (u16(2) != 42) return std::nullopt;
    const uint32_t ifd = u32(4);
    // The first test keeps the unsigned subtraction in the second from wrapping.
    if (ifd > n || n - ifd < 2) return std::nullopt;
    const uint32_t count = u16(ifd);
    for (uint32_t i = 0; i < count; ++i) {
        // A directory is a 2-byte count followed by 12-byte entries: with the directory at 8,
        // entry 2 starts at 8 + 2 + 24 = 34.
        const size_t entry = size_t(ifd) + 2 + size_t(i) * 12;
        if (entry + 12 > n) return std::nullopt;
        // Type 3 is SHORT, whose value lies in the entry itself, 8 bytes in.
        if (u16(entry) == kOrientationTag && u16(entry + 2) == 3) return TagLocation{base + entry + 8, big};
    }
    return std::nullopt;
}

// Byte access of a TIFF structure within an EXIF block.
struct TiffView {
    uint8_t* t;
    size_t n;
    bool big;
    uint32_t u16(size_t at) const {
        return big ? (uint32_t(t[at]) << 8 | t[at + 1]) : (uint32_t(t[at + 1]) << 8 | t[at]);
    }
    uint32_t u32(size_t at) const {
        return big ? (u16(at) << 16 | u16(at + 2)) : (u16(at + 2) << 16 | u16(at));
    }
    void put16(size_t at, uint32_t v) {
        t[at + (big ? 0 : 1)] = uint8_t(v >> 8);
        t[at + (big ? 1 : 0)] = uint8_t(v);
    }
    void put32(size_t at, uint32_t v) {
        put16(at + (big ? 0 : 2), v >> 16);
        put16(at + (big ? 2 : 0), v & 0xFFFF);
    }
    // Offset of the directory entry with the tag, or 0.
    size_t find(size_t ifd, uint16_t tag) const {
        // 0 can mean "not found" because an entry starts at least 2 bytes into the structure.
        if (ifd + 2 > n) return 0;
        const uint32_t count = u16(ifd);
        for (uint32_t i = 0; i < count; ++i) {
            const size_t e = ifd + 2 + size_t(i) * 12;
            if (e + 12 > n) return 0;
            if (u16(e) == tag) return e;
        }
        return 0;
    }
};

} // namespace

std::vector<uint8_t> exifForEditedImage(std::span<const uint8_t> exif, uint32_t width, uint32_t height) {
    std::vector<uint8_t> out(exif.begin(), exif.end());
    size_t base = 0;
    if (out.size() >= 6 && std::memcmp(out.data(), "Exif\0\0", 6) == 0) base = 6;
    if (out.size() < base + 8) return out;
    TiffView v{out.data() + base, out.size() - base, out[base] == 'M'};
    if ((out[base] != 'M' && out[base] != 'I') || v.u16(2) != 42) return out;
    const size_t ifd0 = v.u32(4);
    if (ifd0 + 2 > v.n) return out;
    // The link to the next directory follows the last entry: three entries at offset 8 put it at 8
    // + 2 + 36 = 46.
    const size_t next = ifd0 + 2 + size_t(v.u16(ifd0)) * 12;
    if (next + 4 <= v.n) v.put32(next, 0); // no IFD1: the thumbnail is gone
    if (const size_t sub = v.find(ifd0, 0x8769)) {
        const size_t exifIfd = v.u32(sub + 8);
        for (const auto& [tag, value] : {std::pair<uint16_t, uint32_t>{0xA002, width}, {0xA003, height}}) {
            const size_t e = v.find(exifIfd, tag);
            // Only a single SHORT or LONG is rewritten; a sub-directory offset outside the block
            // also ends here, as find then returns 0.
            if (!e || v.u32(e + 4) != 1 || (v.u16(e + 2) != 3 && v.u16(e + 2) != 4)) continue;
            // Written as a LONG, which every reader takes (libtiff refuses a SHORT in a TIFF file).
            v.put16(e + 2, 4);
            // A LONG fills the entry's whole 4-byte value field, so the entry keeps its size.
            v.put32(e + 8, value);
        }
    }
    return out;
}

int exifOrientation(std::span<const uint8_t> exif) {
    const auto loc = findOrientation(exif);
    if (!loc) return 1;
    const uint8_t* v = exif.data() + loc->valueOffset;
    const int value = loc->bigEndian ? (v[0] << 8 | v[1]) : (v[1] << 8 | v[0]);
    return value >= 1 && value <= 8 ? value : 1;
}

std::vector<uint8_t> exifWithUprightOrientation(std::span<const uint8_t> exif) {
    std::vector<uint8_t> out(exif.begin(), exif.end());
    if (const auto loc = findOrientation(exif)) {
        out[loc->valueOffset] = loc->bigEndian ? 0 : 1;
        out[loc->valueOffset + 1] = loc->bigEndian ? 1 : 0;
    }
    return out;
}

} // namespace qv::imaging
