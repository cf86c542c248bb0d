// Lanczos-3 resize in two passes over 8-bit samples, with float weights per output position.
#include "imaging/codecs/resize8.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>

namespace qv::imaging::codecs {

namespace {

constexpr double kSupport = 3.0;

double sinc(double x) {
    if (x == 0.0) return 1.0;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

double lanczos3(double x) {
    x = std::abs(x);
    return x < kSupport ? sinc(x) * sinc(x / kSupport) : 0.0;
}

// The inputs and weights of each output position along one axis.
struct Taps {
    std::vector<int> first; // first input index per output
    std::vector<int> count; // number of inputs per output
    int stride = 0;         // weights per output in `weights`
    std::vector<float> weights;
};

Taps tapsFor(int inSize, int outSize) {
    const double factor = double(outSize) / inSize;
    double scale = std::max(1.0 / factor, 1.0);
    double support = scale * kSupport;
    if (support <= 0.5) {
        support = 0.5 + 1e-12;
        scale = 1.0;
    }
    scale = 1.0 / scale;
    Taps t;
    t.stride = int(2.0 * support + 3.0);
    t.first.resize(size_t(outSize));
    t.count.resize(size_t(outSize));
    t.weights.assign(size_t(outSize) * size_t(t.stride), 0.0f);
    std::vector<double> w(size_t(t.stride));
    for (int o = 0; o < outSize; ++o) {
        const double centre = (o + 0.5) / factor;
        const int start = int(std::max(centre - support + 0.5, 0.0));
        const int stop = int(std::min(centre + support + 0.5, double(inSize)));
        const int n = std::min(stop - start, t.stride);
        double density = 0.0;
        for (int k = 0; k < n; ++k) {
            w[size_t(k)] = lanczos3(scale * (start + k - centre + 0.5));
            density += w[size_t(k)];
        }
        if (density != 0.0 && density != 1.0)
            for (int k = 0; k < n; ++k)
                w[size_t(k)] /= density;
        t.first[size_t(o)] = start;
        t.count[size_t(o)] = n;
        for (int k = 0; k < n; ++k)
            t.weights[size_t(o) * size_t(t.stride) + size_t(k)] = float(w[size_t(k)]);
    }
    return t;
}

// The 8-bit value GraphicsMagick would give: rounded to its 16-bit sample, then scaled down by 257
// with truncation (its conversion to 8 bits), so both paths agree instead of differing by half a level.
uint8_t toByte(float v) {
    const float q = std::clamp(v * 257.0f + 0.5f, 0.0f, 65535.0f);
    return uint8_t(unsigned(q) / 257u);
}

// The intermediate sample as GraphicsMagick keeps it: clamped to the sample range (the filter's
// negative lobes overshoot at hard edges) and rounded to a 16-bit step.
float toIntermediate(float v) {
    return std::floor(std::clamp(v * 257.0f + 0.5f, 0.0f, 65535.0f)) / 257.0f;
}

// Along rows: in (w x h, floats or bytes) to out (outW x h).
template <typename In, typename Out>
void horizontal(const In* in, int inW, int h, int ch, Out* out, int outW, const Taps& t) {
    for (int y = 0; y < h; ++y) {
        const In* row = in + size_t(y) * size_t(inW) * size_t(ch);
        Out* dst = out + size_t(y) * size_t(outW) * size_t(ch);
        for (int x = 0; x < outW; ++x) {
            const float* w = &t.weights[size_t(x) * size_t(t.stride)];
            const In* p = row + size_t(t.first[size_t(x)]) * size_t(ch);
            float acc[4] = {0, 0, 0, 0};
            const int n = t.count[size_t(x)];
            for (int k = 0; k < n; ++k)
                for (int c = 0; c < ch; ++c)
                    acc[c] += w[k] * float(p[size_t(k) * size_t(ch) + size_t(c)]);
            for (int c = 0; c < ch; ++c) {
                if constexpr (std::is_same_v<Out, uint8_t>)
                    dst[size_t(x) * size_t(ch) + size_t(c)] = toByte(acc[c]);
                else
                    dst[size_t(x) * size_t(ch) + size_t(c)] = toIntermediate(acc[c]);
            }
        }
    }
}

// Along columns: in (w x inH) to out (w x outH); whole rows at a time, so the inner loop runs along
// memory.
template <typename In, typename Out>
void vertical(const In* in, int w, int ch, Out* out, int outH, const Taps& t) {
    const size_t rowLen = size_t(w) * size_t(ch);
    std::vector<float> acc(rowLen);
    for (int y = 0; y < outH; ++y) {
        std::fill(acc.begin(), acc.end(), 0.0f);
        const float* wt = &t.weights[size_t(y) * size_t(t.stride)];
        for (int k = 0; k < t.count[size_t(y)]; ++k) {
            const In* row = in + size_t(t.first[size_t(y)] + k) * rowLen;
            const float wk = wt[k];
            for (size_t i = 0; i < rowLen; ++i)
                acc[i] += wk * float(row[i]);
        }
        Out* dst = out + size_t(y) * rowLen;
        for (size_t i = 0; i < rowLen; ++i) {
            if constexpr (std::is_same_v<Out, uint8_t>)
                dst[i] = toByte(acc[i]);
            else
                dst[i] = toIntermediate(acc[i]);
        }
    }
}

} // namespace

Image8 resizeLanczos3(const Image8& s, int width, int height) {
    Image8 out{width, height, s.channels,
               std::vector<uint8_t>(size_t(width) * size_t(height) * size_t(s.channels))};
    if (s.width <= 0 || s.height <= 0 || width <= 0 || height <= 0) return out;
    const Taps tx = tapsFor(s.width, width);
    const Taps ty = tapsFor(s.height, height);
    const int ch = s.channels;
    // The same choice of order as GraphicsMagick: rows first when that leaves less to filter after.
    if (double(width) * (s.height + height) > double(height) * (s.width + width)) {
        std::vector<float> mid(size_t(width) * size_t(s.height) * size_t(ch));
        horizontal(s.pixels.data(), s.width, s.height, ch, mid.data(), width, tx);
        vertical(mid.data(), width, ch, out.pixels.data(), height, ty);
    } else {
        std::vector<float> mid(size_t(s.width) * size_t(height) * size_t(ch));
        vertical(s.pixels.data(), s.width, ch, mid.data(), height, ty);
        horizontal(mid.data(), s.width, height, ch, out.pixels.data(), width, tx);
    }
    return out;
}

Image8 orientImage(const Image8& s, int orientation) {
    if (orientation < 2 || orientation > 8) return s;
    const bool swap = orientation >= 5;
    const int W = s.width, H = s.height, ch = s.channels;
    Image8 out{swap ? H : W, swap ? W : H, ch, std::vector<uint8_t>(s.pixels.size())};
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            int ix = x, iy = y;
            switch (orientation) {
            case 2: ix = W - 1 - x; break;
            case 3: ix = W - 1 - x, iy = H - 1 - y; break;
            case 4: iy = H - 1 - y; break;
            case 5: ix = y, iy = x; break;
            case 6: ix = y, iy = H - 1 - x; break;
            case 7: ix = W - 1 - y, iy = H - 1 - x; break;
            case 8: ix = W - 1 - y, iy = x; break;
            default: break;
            }
            const uint8_t* p = &s.pixels[(size_t(iy) * size_t(W) + size_t(ix)) * size_t(ch)];
            std::copy(p, p + ch, &out.pixels[(size_t(y) * size_t(out.width) + size_t(x)) * size_t(ch)]);
        }
    return out;
}

} // namespace qv::imaging::codecs
