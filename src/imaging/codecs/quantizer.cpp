// Median-cut colour quantizer, palette mapping with Floyd-Steinberg dithering, distinct-colour count.
#include "imaging/codecs/quantizer.h"

#include "imaging/codecs/codecutil.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <unordered_map>

namespace qv::imaging::codecs {
namespace {

constexpr int kHistBits = 5;
constexpr int kHistSide = 1 << kHistBits;
constexpr int kCacheBits = 6; // finer than the histogram, so mapping adds little error

struct Bin {
    uint32_t count = 0;
    uint64_t r = 0, g = 0, b = 0;
};

int histIndex(int r, int g, int b) {
    return (r << (2 * kHistBits)) | (g << kHistBits) | b;
}

struct Box {
    std::array<int, 3> lo{0, 0, 0};
    std::array<int, 3> hi{kHistSide - 1, kHistSide - 1, kHistSide - 1};
    uint64_t count = 0;
    double score = 0; // total squared spread along the widest axis: how much splitting it gains
    int axis = 0;
};

// Tightens the box to its non-empty bins and measures its spread.
void measure(Box& box, const std::vector<Bin>& hist) {
    std::array<int, 3> lo{kHistSide, kHistSide, kHistSide}, hi{-1, -1, -1};
    std::array<double, 3> sum{}, sumSq{};
    uint64_t count = 0;
    for (int r = box.lo[0]; r <= box.hi[0]; ++r)
        for (int g = box.lo[1]; g <= box.hi[1]; ++g)
            for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
                const Bin& bin = hist[static_cast<size_t>(histIndex(r, g, b))];
                if (bin.count == 0) continue;
                const std::array<int, 3> p{r, g, b};
                for (int a = 0; a < 3; ++a) {
                    lo[a] = std::min(lo[a], p[a]);
                    hi[a] = std::max(hi[a], p[a]);
                    sum[a] += double(bin.count) * p[a];
                    sumSq[a] += double(bin.count) * p[a] * p[a];
                }
                count += bin.count;
            }
    box.count = count;
    if (count == 0) {
        box.score = 0;
        return;
    }
    box.lo = lo;
    box.hi = hi;
    box.score = -1;
    for (int a = 0; a < 3; ++a) {
        // Green counts most and blue least, roughly as the eye weighs them.
        static constexpr std::array<double, 3> kWeight{1.0, 1.2, 0.8};
        const double spread = (sumSq[a] - sum[a] * sum[a] / double(count)) * kWeight[a];
        if (hi[a] > lo[a] && spread > box.score) {
            box.score = spread;
            box.axis = a;
        }
    }
    if (box.score < 0) box.score = 0; // a single bin cannot be split
}

// Splits the box at the median of its pixels along its chosen axis.
std::pair<Box, Box> split(const Box& box, const std::vector<Bin>& hist) {
    const int a = box.axis;
    std::vector<uint64_t> plane(kHistSide, 0);
    for (int r = box.lo[0]; r <= box.hi[0]; ++r)
        for (int g = box.lo[1]; g <= box.hi[1]; ++g)
            for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
                const std::array<int, 3> p{r, g, b};
                plane[static_cast<size_t>(p[a])] += hist[static_cast<size_t>(histIndex(r, g, b))].count;
            }
    uint64_t acc = 0;
    int cut = box.lo[a];
    for (int v = box.lo[a]; v < box.hi[a]; ++v) {
        acc += plane[static_cast<size_t>(v)];
        cut = v;
        if (acc * 2 >= box.count) break;
    }
    Box left = box, right = box;
    left.hi[a] = cut;
    right.lo[a] = cut + 1;
    measure(left, hist);
    measure(right, hist);
    return {left, right};
}

Rgb8 rgbAt(const PixelBuffer& image, size_t pixel) {
    const uint16_t* s = image.samples.data() + pixel * static_cast<size_t>(image.channels);
    const int bits = image.bitsPerSample;
    if (image.channels < 3) {
        const uint8_t v = to8(s[0], bits);
        return {v, v, v};
    }
    return {to8(s[0], bits), to8(s[1], bits), to8(s[2], bits)};
}

// Nearest palette entry per 18-bit colour cell, filled on first use.
class NearestCache {
public:
    explicit NearestCache(const std::vector<Rgb8>& palette)
        : m_palette(palette), m_cache(size_t{1} << (3 * kCacheBits), -1) {}

    uint8_t lookup(int r, int g, int b) {
        constexpr int shift = 8 - kCacheBits;
        const size_t key = (static_cast<size_t>(r >> shift) << (2 * kCacheBits)) |
                           (static_cast<size_t>(g >> shift) << kCacheBits) | static_cast<size_t>(b >> shift);
        int16_t& slot = m_cache[key];
        if (slot < 0) {
            // Search from the cell's centre so every colour of the cell is served fairly.
            const int half = 1 << (shift - 1);
            slot =
                static_cast<int16_t>(nearest(((r >> shift) << shift) + half, ((g >> shift) << shift) + half,
                                             ((b >> shift) << shift) + half));
        }
        return static_cast<uint8_t>(slot);
    }

    int nearest(int r, int g, int b) const {
        int best = 0;
        int bestDist = std::numeric_limits<int>::max();
        for (size_t i = 0; i < m_palette.size(); ++i) {
            const int dr = r - m_palette[i].r, dg = g - m_palette[i].g, db = b - m_palette[i].b;
            const int d = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
            if (d < bestDist) {
                bestDist = d;
                best = static_cast<int>(i);
            }
        }
        return best;
    }

private:
    const std::vector<Rgb8>& m_palette;
    std::vector<int16_t> m_cache;
};

// Exact palette when the image has at most maxColors colours; empty otherwise.
bool exactPalette(const PixelBuffer& image, int maxColors, IndexedImage& out) {
    std::unordered_map<uint32_t, uint8_t> index;
    index.reserve(static_cast<size_t>(maxColors) * 2);
    const size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    out.indices.resize(pixels);
    uint32_t lastKey = 0xffffffff;
    uint8_t lastIndex = 0;
    for (size_t p = 0; p < pixels; ++p) {
        const Rgb8 c = rgbAt(image, p);
        const uint32_t key = (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
        if (key != lastKey) {
            auto it = index.find(key);
            if (it == index.end()) {
                if (static_cast<int>(out.palette.size()) == maxColors) {
                    out.palette.clear();
                    return false;
                }
                it = index.emplace(key, static_cast<uint8_t>(out.palette.size())).first;
                out.palette.push_back(c);
            }
            lastKey = key;
            lastIndex = it->second;
        }
        out.indices[p] = lastIndex;
    }
    return true;
}

} // namespace

IndexedImage mapToPalette(const PixelBuffer& image, const std::vector<Rgb8>& palette, bool dither) {
    validate(image, "colour reduction");
    if (palette.empty() || palette.size() > 256)
        throw std::invalid_argument("a palette has 1 to 256 colours");
    IndexedImage out;
    out.width = image.width;
    out.height = image.height;
    out.palette = palette;
    out.indices.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    NearestCache cache(out.palette);
    const size_t w = static_cast<size_t>(image.width);
    if (!dither) {
        for (size_t p = 0; p < out.indices.size(); ++p) {
            const Rgb8 c = rgbAt(image, p);
            out.indices[p] = cache.lookup(c.r, c.g, c.b);
        }
        return out;
    }
    // Floyd-Steinberg: errors in 1/16 units carried to the right and to the row below.
    std::vector<int> cur((w + 2) * 3, 0), next((w + 2) * 3, 0);
    for (int y = 0; y < image.height; ++y) {
        std::fill(next.begin(), next.end(), 0);
        for (size_t x = 0; x < w; ++x) {
            const size_t p = static_cast<size_t>(y) * w + x;
            const Rgb8 c = rgbAt(image, p);
            const std::array<int, 3> want{std::clamp(c.r + cur[(x + 1) * 3] / 16, 0, 255),
                                          std::clamp(c.g + cur[(x + 1) * 3 + 1] / 16, 0, 255),
                                          std::clamp(c.b + cur[(x + 1) * 3 + 2] / 16, 0, 255)};
            const uint8_t i = cache.lookup(want[0], want[1], want[2]);
            out.indices[p] = i;
            const std::array<int, 3> got{out.palette[i].r, out.palette[i].g, out.palette[i].b};
            for (size_t a = 0; a < 3; ++a) {
                const int e = want[a] - got[a];
                cur[(x + 2) * 3 + a] += e * 7;
                next[x * 3 + a] += e * 3;
                next[(x + 1) * 3 + a] += e * 5;
                next[(x + 2) * 3 + a] += e;
            }
        }
        cur.swap(next);
    }
    return out;
}

IndexedImage quantize(const PixelBuffer& image, const QuantizeOptions& options) {
    validate(image, "colour reduction");
    if (options.maxColors < 2 || options.maxColors > 256)
        throw std::invalid_argument("the colour count must be 2 to 256");
    IndexedImage exact;
    exact.width = image.width;
    exact.height = image.height;
    if (exactPalette(image, options.maxColors, exact)) return exact;

    std::vector<Bin> hist(size_t{1} << (3 * kHistBits));
    const size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    constexpr int shift = 8 - kHistBits;
    for (size_t p = 0; p < pixels; ++p) {
        const Rgb8 c = rgbAt(image, p);
        Bin& bin = hist[static_cast<size_t>(histIndex(c.r >> shift, c.g >> shift, c.b >> shift))];
        ++bin.count;
        bin.r += c.r;
        bin.g += c.g;
        bin.b += c.b;
    }
    std::vector<Box> boxes(1);
    measure(boxes[0], hist);
    while (static_cast<int>(boxes.size()) < options.maxColors) {
        auto it = std::max_element(boxes.begin(), boxes.end(),
                                   [](const Box& a, const Box& b) { return a.score < b.score; });
        if (it->score <= 0) break;
        auto [left, right] = split(*it, hist);
        *it = left;
        boxes.push_back(right);
    }
    std::vector<Rgb8> palette;
    for (const Box& box : boxes) {
        uint64_t n = 0, r = 0, g = 0, b = 0;
        for (int x = box.lo[0]; x <= box.hi[0]; ++x)
            for (int y = box.lo[1]; y <= box.hi[1]; ++y)
                for (int z = box.lo[2]; z <= box.hi[2]; ++z) {
                    const Bin& bin = hist[static_cast<size_t>(histIndex(x, y, z))];
                    n += bin.count;
                    r += bin.r;
                    g += bin.g;
                    b += bin.b;
                }
        if (n == 0) continue;
        palette.push_back({static_cast<uint8_t>((r + n / 2) / n), static_cast<uint8_t>((g + n / 2) / n),
                           static_cast<uint8_t>((b + n / 2) / n)});
    }
    return mapToPalette(image, palette, options.dither);
}

std::vector<Rgb8> colorCubePalette() {
    std::vector<Rgb8> p;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p.push_back({static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51),
                             static_cast<uint8_t>(b * 51)});
    return p;
}

std::vector<Rgb8> greyPalette(int levels) {
    if (levels < 2 || levels > 256) throw std::invalid_argument("a grey palette has 2 to 256 levels");
    std::vector<Rgb8> p;
    for (int i = 0; i < levels; ++i) {
        const auto v = static_cast<uint8_t>((i * 255 + (levels - 1) / 2) / (levels - 1));
        p.push_back({v, v, v});
    }
    return p;
}

PixelBuffer expandIndexed(const IndexedImage& image) {
    validate(image, "palette image");
    PixelBuffer out(image.width, image.height, 3, 8);
    for (size_t p = 0; p < image.indices.size(); ++p) {
        const Rgb8 c = image.palette[image.indices[p]];
        out.samples[p * 3] = c.r;
        out.samples[p * 3 + 1] = c.g;
        out.samples[p * 3 + 2] = c.b;
    }
    return out;
}

size_t countDistinctColors(const PixelBuffer& image) {
    validate(image, "colour count");
    std::vector<uint64_t> seen((size_t{1} << 24) / 64, 0);
    const size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    for (size_t p = 0; p < pixels; ++p) {
        const Rgb8 c = rgbAt(image, p);
        const uint32_t key = (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
        seen[key >> 6] |= uint64_t{1} << (key & 63);
    }
    size_t n = 0;
    for (uint64_t word : seen)
        n += static_cast<size_t>(std::popcount(word));
    return n;
}

} // namespace qv::imaging::codecs
