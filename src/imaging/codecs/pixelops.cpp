// Pixel operations on PixelBuffer: morphology, tone curves, mosaic, noise, exact 3x3 convolution.
#include "imaging/codecs/pixelops.h"

#include "imaging/codecs/codecutil.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::imaging::codecs {
namespace {

int colourChannels(const PixelBuffer& image) {
    return image.hasAlpha() ? image.channels - 1 : image.channels;
}

// Applies a table lookup to every colour sample.
void applyLut(PixelBuffer& image, const std::vector<uint16_t>& lut) {
    const size_t nc = static_cast<size_t>(colourChannels(image));
    const size_t step = static_cast<size_t>(image.channels);
    for (size_t i = 0; i < image.samples.size(); i += step)
        for (size_t c = 0; c < nc; ++c)
            image.samples[i + c] = lut[image.samples[i + c]];
}

// Separable 3x3 max or min: rows first into a copy, then columns back.
template <typename Pick> void morphology(PixelBuffer& image, Pick pick) {
    validate(image, "morphology");
    const int w = image.width, h = image.height, nc = colourChannels(image);
    PixelBuffer rows = image;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < nc; ++c)
                rows.at(x, y, c) = pick(pick(image.at(std::max(x - 1, 0), y, c), image.at(x, y, c)),
                                        image.at(std::min(x + 1, w - 1), y, c));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < nc; ++c)
                image.at(x, y, c) = pick(pick(rows.at(x, std::max(y - 1, 0), c), rows.at(x, y, c)),
                                         rows.at(x, std::min(y + 1, h - 1), c));
}

// A small, fast generator (SplitMix64) with its own uniform and normal draws, so a seed gives the same
// noise with every standard library.
class NoiseSource {
public:
    explicit NoiseSource(uint32_t seed) : m_state(0x9e3779b97f4a7c15ull ^ seed) {}

    uint64_t next() {
        uint64_t z = (m_state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    double unit() { return double(next() >> 11) * 0x1.0p-53; } // [0, 1)
    double symmetric() { return unit() * 2.0 - 1.0; }          // [-1, 1)
    double normal() {
        // Box-Muller, keeping the second value of each pair for the next call.
        if (m_haveSpare) {
            m_haveSpare = false;
            return m_spare;
        }
        const double u = 1.0 - unit(), v = unit();
        const double r = std::sqrt(-2.0 * std::log(u));
        m_spare = r * std::sin(6.283185307179586 * v);
        m_haveSpare = true;
        return r * std::cos(6.283185307179586 * v);
    }

private:
    uint64_t m_state;
    double m_spare = 0;
    bool m_haveSpare = false;
};

void requireRange(int value, int lo, int hi, const char* what) {
    if (value < lo || value > hi)
        throw std::invalid_argument(std::string(what) + " must be " + std::to_string(lo) + " to " +
                                    std::to_string(hi) + ", not " + std::to_string(value));
}

} // namespace

void dilate(PixelBuffer& image) {
    morphology(image, [](uint16_t a, uint16_t b) { return std::max(a, b); });
}

void erode(PixelBuffer& image) {
    morphology(image, [](uint16_t a, uint16_t b) { return std::min(a, b); });
}

void median3x3(PixelBuffer& image) {
    validate(image, "Median");
    const int w = image.width, h = image.height, nc = colourChannels(image);
    const size_t step = static_cast<size_t>(image.channels);
    const PixelBuffer src = image;
    // Each column of the window is sorted once per row; the median of the nine values is then the
    // median of (largest low, median of middles, smallest high) of the three sorted columns.
    std::vector<uint16_t> lo(static_cast<size_t>(w)), mid(static_cast<size_t>(w)), hi(static_cast<size_t>(w));
    auto med3 = [](uint16_t a, uint16_t b, uint16_t c) {
        return std::max(std::min(a, b), std::min(std::max(a, b), c));
    };
    for (int y = 0; y < h; ++y) {
        const uint16_t* up = src.samples.data() + src.index(0, std::max(y - 1, 0));
        const uint16_t* row = src.samples.data() + src.index(0, y);
        const uint16_t* down = src.samples.data() + src.index(0, std::min(y + 1, h - 1));
        uint16_t* out = image.samples.data() + image.index(0, y);
        for (int c = 0; c < nc; ++c) {
            for (size_t x = 0; x < static_cast<size_t>(w); ++x) {
                uint16_t a = up[x * step + static_cast<size_t>(c)],
                         b = row[x * step + static_cast<size_t>(c)],
                         d = down[x * step + static_cast<size_t>(c)];
                if (a > b) std::swap(a, b);
                if (b > d) std::swap(b, d);
                if (a > b) std::swap(a, b);
                lo[x] = a, mid[x] = b, hi[x] = d;
            }
            for (size_t x = 0; x < static_cast<size_t>(w); ++x) {
                const size_t l = x > 0 ? x - 1 : 0, r = std::min(x + 1, static_cast<size_t>(w) - 1);
                const uint16_t maxLo = std::max({lo[l], lo[x], lo[r]});
                const uint16_t minHi = std::min({hi[l], hi[x], hi[r]});
                out[x * step + static_cast<size_t>(c)] = med3(maxLo, med3(mid[l], mid[x], mid[r]), minHi);
            }
        }
    }
}

void posterize(PixelBuffer& image, int levels) {
    validate(image, "Posterize");
    requireRange(levels, 2, 255, "the level count");
    const int64_t maxv = image.maxValue();
    std::vector<uint16_t> lut(static_cast<size_t>(maxv) + 1);
    for (int64_t v = 0; v <= maxv; ++v) {
        const int64_t step = (v * (levels - 1) + maxv / 2) / maxv;
        lut[static_cast<size_t>(v)] = static_cast<uint16_t>((step * maxv + (levels - 1) / 2) / (levels - 1));
    }
    applyLut(image, lut);
}

void parabolic(PixelBuffer& image, int tone) {
    validate(image, "Parabolic");
    requireRange(tone, 0, 255, "the tone");
    const double maxv = image.maxValue();
    const double t = tone * maxv / 255.0;
    const double d = std::max(t, maxv - t);
    std::vector<uint16_t> lut(static_cast<size_t>(maxv) + 1);
    for (size_t v = 0; v < lut.size(); ++v) {
        const double r = (double(v) - t) / d;
        lut[v] = static_cast<uint16_t>(std::lround(std::clamp(maxv * (1.0 - r * r), 0.0, maxv)));
    }
    applyLut(image, lut);
}

void mosaic(PixelBuffer& image, int blockSize) {
    validate(image, "Mosaic");
    if (blockSize < 1) throw std::invalid_argument("the block size must be at least 1");
    const int w = image.width, h = image.height, nc = image.channels;
    std::vector<uint64_t> sum(static_cast<size_t>(nc));
    for (int by = 0; by < h; by += blockSize)
        for (int bx = 0; bx < w; bx += blockSize) {
            const int ex = std::min(w, bx + blockSize), ey = std::min(h, by + blockSize);
            std::fill(sum.begin(), sum.end(), 0);
            for (int y = by; y < ey; ++y)
                for (int x = bx; x < ex; ++x)
                    for (int c = 0; c < nc; ++c)
                        sum[static_cast<size_t>(c)] += image.at(x, y, c);
            const uint64_t n = static_cast<uint64_t>(ex - bx) * static_cast<uint64_t>(ey - by);
            for (int y = by; y < ey; ++y)
                for (int x = bx; x < ex; ++x)
                    for (int c = 0; c < nc; ++c)
                        image.at(x, y, c) = static_cast<uint16_t>((sum[static_cast<size_t>(c)] + n / 2) / n);
        }
}

void addNoise(PixelBuffer& image, int amount, NoiseType type, uint32_t seed) {
    validate(image, "Noise");
    requireRange(amount, 0, 100, "the noise amount");
    requireRange(static_cast<int>(type), 0, 3, "the noise type");
    if (amount == 0) return;
    NoiseSource rng(seed);
    const double maxv = image.maxValue();
    const double scale = amount / 100.0 * maxv;
    const size_t nc = static_cast<size_t>(colourChannels(image));
    const size_t step = static_cast<size_t>(image.channels);
    auto put = [&](uint16_t& s, double delta) {
        s = static_cast<uint16_t>(std::lround(std::clamp(double(s) + delta, 0.0, maxv)));
    };
    for (size_t i = 0; i < image.samples.size(); i += step) {
        switch (type) {
        case NoiseType::Uniform:
            for (size_t c = 0; c < nc; ++c)
                put(image.samples[i + c], rng.symmetric() * scale);
            break;
        case NoiseType::Gaussian:
            for (size_t c = 0; c < nc; ++c)
                put(image.samples[i + c], rng.normal() * scale * 0.5);
            break;
        case NoiseType::Impulse:
            if (rng.unit() * 100.0 < amount) {
                const auto v = static_cast<uint16_t>(rng.unit() < 0.5 ? 0 : image.maxValue());
                for (size_t c = 0; c < nc; ++c)
                    image.samples[i + c] = v;
            }
            break;
        case NoiseType::Monochrome: {
            const double delta = rng.symmetric() * scale;
            for (size_t c = 0; c < nc; ++c)
                put(image.samples[i + c], delta);
            break;
        }
        }
    }
}

void matrix(PixelBuffer& image, const std::array<int, 9>& kernel, int divisor, int bias) {
    validate(image, "Matrix");
    if (divisor == 0) throw std::invalid_argument("the divisor must not be 0");
    const int w = image.width, h = image.height, nc = colourChannels(image);
    const int64_t maxv = image.maxValue();
    const int64_t scaledBias = static_cast<int64_t>(std::llround(bias * double(maxv) / 255.0));
    const PixelBuffer src = image;
    for (int y = 0; y < h; ++y) {
        const std::array<int, 3> ys{std::max(y - 1, 0), y, std::min(y + 1, h - 1)};
        for (int x = 0; x < w; ++x) {
            const std::array<int, 3> xs{std::max(x - 1, 0), x, std::min(x + 1, w - 1)};
            for (int c = 0; c < nc; ++c) {
                int64_t acc = 0;
                for (int j = 0; j < 3; ++j)
                    for (int i = 0; i < 3; ++i)
                        acc += int64_t{kernel[static_cast<size_t>(j * 3 + i)]} *
                               src.at(xs[static_cast<size_t>(i)], ys[static_cast<size_t>(j)], c);
                // Round half away from zero, whatever the signs of sum and divisor.
                const int64_t d = divisor;
                const int64_t q = (acc >= 0) == (d > 0) ? (std::abs(acc) + std::abs(d) / 2) / std::abs(d)
                                                        : -((std::abs(acc) + std::abs(d) / 2) / std::abs(d));
                image.at(x, y, c) = static_cast<uint16_t>(std::clamp<int64_t>(q + scaledBias, 0, maxv));
            }
        }
    }
}

} // namespace qv::imaging::codecs
