// Helpers of the imaging tests: small images made in code, temporary folders, pixel reads.
#pragma once

#include "imaging/jpegwriter.h"
#include "imaging/magickengine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace qv::imaging::test {

// A w x h image with a horizontal red ramp, a vertical green ramp and blue = 64; alpha opaque.
inline Rgba8Image gradient(int w, int h) {
    Rgba8Image img{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &img.pixels[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = uint8_t(w > 1 ? x * 255 / (w - 1) : 0);
            p[1] = uint8_t(h > 1 ? y * 255 / (h - 1) : 0);
            p[2] = 64;
            p[3] = 255;
        }
    return img;
}

// Mid-range values with a fine irregular texture, so that contrast, median and similar filters bite.
inline Rgba8Image textured(int w, int h) {
    Rgba8Image img = gradient(w, h);
    for (size_t i = 0; i < img.pixels.size(); i += 4) {
        const int n = int((i * 2654435761u) >> 7 & 31);
        for (int c = 0; c < 3; ++c)
            img.pixels[i + size_t(c)] = uint8_t(60 + img.pixels[i + size_t(c)] * 120 / 255 + n);
    }
    return img;
}

// Left half black, right half white.
inline Rgba8Image halves(int w, int h) {
    Rgba8Image img{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4, 255)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
            for (int c = 0; c < 3; ++c)
                img.pixels[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)] = 0;
    return img;
}

inline Rgba8Image solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    Rgba8Image img{w, h, {}};
    for (int i = 0; i < w * h; ++i)
        img.pixels.insert(img.pixels.end(), {r, g, b, 255});
    return img;
}

inline std::array<int, 4> pixel(const Rgba8Image& img, int x, int y) {
    const uint8_t* p = &img.pixels[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Largest difference of any channel between two images of one size.
inline int maxDifference(const Rgba8Image& a, const Rgba8Image& b) {
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    if (a.pixels.size() != b.pixels.size()) return 256;
    int d = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        d = std::max(d, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
    return d;
}

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        m_path = std::filesystem::temp_directory_path() /
                 ("qv-imaging-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string file(const std::string& name) const { return (m_path / name).string(); }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline const std::string kShared = QV_SHARED_DIR;

// An EXIF block (with its "Exif" header) holding only the Orientation tag.
inline std::vector<uint8_t> orientationExif(int orientation) {
    return {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01,
            3,   0,   1,   0,   0, 0, uint8_t(orientation), 0, 0, 0, 0, 0, 0, 0};
}

// A photo-like colour JPEG: the textured pattern with its green samples XORed with shade, stored
// with an EXIF orientation when one is given.
inline std::vector<uint8_t> colourJpeg(int w, int h, int orientation = 0, uint8_t shade = 0) {
    const Rgba8Image img = textured(w, h);
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i < img.pixels.size(); i += 4)
        rgb.insert(rgb.end(), {img.pixels[i], uint8_t(img.pixels[i + 1] ^ shade), img.pixels[i + 2]});
    const std::vector<uint8_t> exif = orientation ? orientationExif(orientation) : std::vector<uint8_t>();
    JpegWriteOptions o;
    o.exif = exif;
    return encodeJpeg(rgb, w, h, 3, o);
}

} // namespace qv::imaging::test
