// Reading and rewriting the Orientation tag of an EXIF block, bounds-checked against damaged blocks.
#include "imaging/exiforientation.h"

#include <cstring>
#include <optional>

namespace qv::imaging {

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kExifIfdTag = 0x8769;
constexpr uint32_t kShort = 3;
constexpr uint32_t kLong = 4;

// Byte access of the TIFF structure within an EXIF block; Byte is const for reading only.
template <typename Byte> struct TiffView {
    Byte* t;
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
    size_t ifd0() const { return u32(4); }
    // Offset of the directory entry with the tag, or 0.
    size_t find(size_t ifd, uint16_t tag) const {
        if (ifd + 2 > n) return 0;
        const uint32_t count = u16(ifd);
        for (uint32_t i = 0; i < count; ++i) {
            const size_t e = ifd + 2 + size_t(i) * 12;
            if (e + 12 > n) return 0;
            if (u16(e) == tag) return e;
        }
        return 0;
    }
    // Offset of IFD0's Orientation entry (a SHORT), or 0.
    size_t orientationEntry() const {
        const size_t e = find(ifd0(), kOrientationTag);
        return e && u16(e + 2) == kShort ? e : 0;
    }
};

// The TIFF structure of a block that starts with it or with the "Exif\0\0" header of an APP1
// segment; nullopt when the block is too short or has no TIFF header.
template <typename Byte> std::optional<TiffView<Byte>> tiffOf(std::span<Byte> exif) {
    size_t base = 0;
    if (exif.size() >= 6 && std::memcmp(exif.data(), "Exif\0\0", 6) == 0) base = 6;
    if (exif.size() < base + 8) return std::nullopt;
    const Byte* t = exif.data() + base;
    if (!(t[0] == t[1] && (t[0] == 'M' || t[0] == 'I'))) return std::nullopt;
    TiffView<Byte> view{exif.data() + base, exif.size() - base, t[0] == 'M'};
    if (view.u16(2) != 42) return std::nullopt;
    return view;
}

} // namespace

std::vector<uint8_t> exifForEditedImage(std::span<const uint8_t> exif, uint32_t width, uint32_t height) {
    std::vector<uint8_t> out(exif.begin(), exif.end());
    auto tiff = tiffOf(std::span<uint8_t>(out));
    if (!tiff) return out;
    TiffView<uint8_t>& v = *tiff;
    const size_t ifd0 = v.ifd0();
    if (ifd0 + 2 > v.n) return out;
    const size_t next = ifd0 + 2 + size_t(v.u16(ifd0)) * 12;
    if (next + 4 <= v.n) v.put32(next, 0); // no IFD1: the thumbnail is gone
    if (const size_t sub = v.find(ifd0, kExifIfdTag)) {
        const size_t exifIfd = v.u32(sub + 8);
        for (const auto& [tag, value] : {std::pair<uint16_t, uint32_t>{0xA002, width}, {0xA003, height}}) {
            const size_t e = v.find(exifIfd, tag);
            if (!e || v.u32(e + 4) != 1 || (v.u16(e + 2) != kShort && v.u16(e + 2) != kLong)) continue;
            // Written as a LONG, which every reader takes (libtiff refuses a SHORT in a TIFF file).
            v.put16(e + 2, kLong);
            v.put32(e + 8, value);
        }
    }
    return out;
}

int exifOrientation(std::span<const uint8_t> exif) {
    const auto tiff = tiffOf(exif);
    const size_t e = tiff ? tiff->orientationEntry() : 0;
    const uint32_t value = e ? tiff->u16(e + 8) : 1;
    return value >= 1 && value <= 8 ? int(value) : 1;
}

std::vector<uint8_t> exifWithUprightOrientation(std::span<const uint8_t> exif) {
    std::vector<uint8_t> out(exif.begin(), exif.end());
    if (auto tiff = tiffOf(std::span<uint8_t>(out)))
        if (const size_t e = tiff->orientationEntry()) tiff->put16(e + 8, 1);
    return out;
}

} // namespace qv::imaging
