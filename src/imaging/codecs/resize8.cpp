// Lanczos-3 and triangle resize in two passes over 8-bit samples, with float weights per output position.
#include "imaging/codecs/resize8.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>
#include <system_error>
#include <thread>
#include <type_traits>

namespace qv::imaging::codecs {

namespace {


double sinc(double x) {
    if (x == 0.0) return 1.0;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

double lanczos3(double x) {
    x = std::abs(x);
    return x < 3.0 ? sinc(x) * sinc(x / 3.0) : 0.0;
}

double triangle(double x) {
    x = std::abs(x);
    return x < 1.0 ? 1.0 - x : 0.0;
}

double filterSupport(ResizeFilter f) {
    return f == ResizeFilter::Triangle ? 1.0 : 3.0;
}

double filterWeight(ResizeFilter f, double x) {
    return f == ResizeFilter::Triangle ? triangle(x) : lanczos3(x);
}

// The inputs and weights of each output position along one axis.
struct Taps {
    std::vector<int> first; // first input index per output
    std::vector<int> count; // number of inputs per output
    int stride = 0;         // weights per output in `weights`
    std::vector<float> weights;
};

// Output o covers [offset + o * span / outSize, ...) of the input; inputs are taken from the whole
// pixels lo..hi-1 only (the window's, as if it had been cut out).
Taps tapsFor(int inSize, int outSize, ResizeFilter filter, double offset, double span) {
    const double factor = double(outSize) / span;
    const int lo = std::clamp(int(std::lround(offset)), 0, inSize);
    const int hi = std::clamp(int(std::lround(offset + span)), lo, inSize);
    double scale = std::max(1.0 / factor, 1.0);
    double support = scale * filterSupport(filter);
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
        const double centre = offset + (o + 0.5) / factor;
        const int start = int(std::max(centre - support + 0.5, double(lo)));
        const int stop = int(std::min(centre + support + 0.5, double(hi)));
        const int n = std::max(0, std::min(stop - start, t.stride));
        double density = 0.0;
        for (int k = 0; k < n; ++k) {
            w[size_t(k)] = filterWeight(filter, scale * (start + k - centre + 0.5));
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

template <typename Out> Out store(float v) {
    if constexpr (std::is_same_v<Out, uint8_t>)
        return toByte(v);
    else
        return toIntermediate(v);
}

// Along rows: rows y0..y1 of in (inW wide, floats or bytes) to the same rows of out (outW wide).
template <int CH, typename In, typename Out>
void horizontal(const In* in, int inW, int y0, int y1, Out* out, int outW, const Taps& t) {
    for (int y = y0; y < y1; ++y) {
        const In* row = in + size_t(y) * size_t(inW) * CH;
        Out* dst = out + size_t(y) * size_t(outW) * CH;
        for (int x = 0; x < outW; ++x) {
            const float* w = &t.weights[size_t(x) * size_t(t.stride)];
            const In* p = row + size_t(t.first[size_t(x)]) * CH;
            float acc[CH] = {};
            const int n = t.count[size_t(x)];
            for (int k = 0; k < n; ++k)
                for (int c = 0; c < CH; ++c)
                    acc[c] += w[k] * float(p[k * CH + c]);
            for (int c = 0; c < CH; ++c)
                dst[x * CH + c] = store<Out>(acc[c]);
        }
    }
}

// Along columns: output rows y0..y1 from in (rowLen samples a row); whole rows at a time, so the
// inner loop runs along memory.
template <typename In, typename Out>
void vertical(const In* in, size_t rowLen, int y0, int y1, Out* out, const Taps& t) {
    std::vector<float> acc(rowLen);
    for (int y = y0; y < y1; ++y) {
        std::fill(acc.begin(), acc.end(), 0.0f);
        const float* wt = &t.weights[size_t(y) * size_t(t.stride)];
        for (int k = 0; k < t.count[size_t(y)]; ++k) {
            const In* row = in + size_t(t.first[size_t(y)] + k) * rowLen;
            const float wk = wt[k];
            for (size_t i = 0; i < rowLen; ++i)
                acc[i] += wk * float(row[i]);
        }
        Out* dst = out + size_t(y) * rowLen;
        for (size_t i = 0; i < rowLen; ++i)
            dst[i] = store<Out>(acc[i]);
    }
}

// Runs fn(y0, y1) over bands of rows 0..rows on up to one thread per processor; each output row is
// written by one band only, so the result does not depend on the split. A band whose thread cannot be
// started runs on the calling thread; a failure in any band (out of memory) reaches the caller once
// every band has ended.
template <typename F> void inBands(int rows, F fn) {
    const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, std::max(1, rows / 32));
    if (threads <= 1) return fn(0, rows);
    const int step = (rows + threads - 1) / threads;
    std::vector<std::exception_ptr> failures(static_cast<size_t>(threads));
    auto band = [&](int index) {
        try {
            const int y0 = index * step;
            fn(y0, std::min(rows, y0 + step));
        } catch (...) {
            failures[size_t(index)] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> workers;
        for (int index = 1; index * step < rows; ++index) {
            try {
                workers.emplace_back(band, index);
            } catch (const std::system_error&) {
                band(index);
            }
        }
        band(0);
    }
    for (const auto& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

template <int CH> void resizeWith(const Image8& s, Image8& out, ResizeFilter filter, const SourceWindow& win) {
    const int width = out.width, height = out.height;
    const Taps tx = tapsFor(s.width, width, filter, win.x, win.width);
    const Taps ty = tapsFor(s.height, height, filter, win.y, win.height);
    // The same choice of order as GraphicsMagick: rows first when that leaves less to filter after.
    if (double(width) * (s.height + height) > double(height) * (s.width + width)) {
        std::vector<float> mid(size_t(width) * size_t(s.height) * CH);
        inBands(s.height, [&](int y0, int y1) {
            horizontal<CH>(s.pixels.data(), s.width, y0, y1, mid.data(), width, tx);
        });
        inBands(height, [&](int y0, int y1) {
            vertical(mid.data(), size_t(width) * CH, y0, y1, out.pixels.data(), ty);
        });
    } else {
        std::vector<float> mid(size_t(s.width) * size_t(height) * CH);
        inBands(height, [&](int y0, int y1) {
            vertical(s.pixels.data(), size_t(s.width) * CH, y0, y1, mid.data(), ty);
        });
        inBands(height, [&](int y0, int y1) {
            horizontal<CH>(mid.data(), s.width, y0, y1, out.pixels.data(), width, tx);
        });
    }
}

} // namespace

Image8 resizeLanczos3(const Image8& s, int width, int height) {
    return resizeImage8(s, width, height, ResizeFilter::Lanczos3);
}

Image8 resizeImage8(const Image8& s, int width, int height, ResizeFilter filter, std::optional<SourceWindow> window) {
    Image8 out{width, height, s.channels,
               std::vector<uint8_t>(size_t(width) * size_t(height) * size_t(s.channels))};
    if (s.width <= 0 || s.height <= 0 || width <= 0 || height <= 0) return out;
    const SourceWindow win = window.value_or(SourceWindow{0, 0, double(s.width), double(s.height)});
    if (win.width <= 0 || win.height <= 0) return out;
    switch (s.channels) {
    case 1: resizeWith<1>(s, out, filter, win); break;
    case 3: resizeWith<3>(s, out, filter, win); break;
    case 4: resizeWith<4>(s, out, filter, win); break;
    default: resizeWith<2>(s, out, filter, win); break;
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
