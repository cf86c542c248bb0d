// Projective warp: homography from four point pairs, inverse mapping, bilinear sampling.
#include "imaging/codecs/warp.h"

#include "imaging/codecs/codecutil.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace qv::imaging::codecs {
namespace {

// The homography taking each `from` point to its `to` point: x' = (h0 x + h1 y + h2) / (h6 x + h7 y + 1),
// y' = (h3 x + h4 y + h5) / (h6 x + h7 y + 1). Solved by Gaussian elimination with partial pivoting.
std::array<double, 9> homography(const std::array<PointD, 4>& from, const std::array<PointD, 4>& to) {
    double a[8][9] = {};
    for (int i = 0; i < 4; ++i) {
        const double x = from[static_cast<size_t>(i)].x, y = from[static_cast<size_t>(i)].y;
        const double u = to[static_cast<size_t>(i)].x, v = to[static_cast<size_t>(i)].y;
        double* r1 = a[2 * i];
        double* r2 = a[2 * i + 1];
        r1[0] = x, r1[1] = y, r1[2] = 1, r1[6] = -x * u, r1[7] = -y * u, r1[8] = u;
        r2[3] = x, r2[4] = y, r2[5] = 1, r2[6] = -x * v, r2[7] = -y * v, r2[8] = v;
    }
    for (int col = 0; col < 8; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 8; ++r)
            if (std::abs(a[r][col]) > std::abs(a[pivot][col])) pivot = r;
        if (std::abs(a[pivot][col]) < 1e-9)
            throw std::invalid_argument("the four corners do not span an area");
        if (pivot != col)
            for (int k = 0; k < 9; ++k)
                std::swap(a[col][k], a[pivot][k]);
        for (int r = 0; r < 8; ++r) {
            if (r == col) continue;
            const double f = a[r][col] / a[col][col];
            for (int k = col; k < 9; ++k)
                a[r][k] -= f * a[col][k];
        }
    }
    std::array<double, 9> h{};
    for (int i = 0; i < 8; ++i)
        h[static_cast<size_t>(i)] = a[i][8] / a[i][i];
    h[8] = 1;
    return h;
}

// True when the quadrilateral is convex and not folded; a folded or self-crossing one maps parts of the
// picture twice and is refused like a degenerate one.
bool convex(const std::array<PointD, 4>& p) {
    int sign = 0;
    for (size_t i = 0; i < 4; ++i) {
        const PointD& a = p[i];
        const PointD& b = p[(i + 1) % 4];
        const PointD& c = p[(i + 2) % 4];
        const double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        if (std::abs(cross) < 1e-9) return false;
        const int s = cross > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return true;
}

} // namespace

PixelBuffer warpCorners(const PixelBuffer& image, const std::array<PointD, 4>& corners,
                        const std::vector<uint16_t>& background) {
    validate(image, "warp");
    if (background.size() != static_cast<size_t>(image.channels))
        throw std::invalid_argument("the background needs one value per channel");
    for (const PointD& p : corners)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            throw std::invalid_argument("a corner is not a number");
    if (!convex(corners)) throw std::invalid_argument("the four corners must form a convex shape");
    const double w = image.width, h = image.height;
    const std::array<PointD, 4> source{PointD{0, 0}, PointD{w, 0}, PointD{w, h}, PointD{0, h}};
    const std::array<double, 9> m = homography(corners, source); // output position -> source position

    auto map = [&](double x, double y, double& sx, double& sy) {
        const double d = m[6] * x + m[7] * y + 1.0;
        sx = (m[0] * x + m[1] * y + m[2]) / d;
        sy = (m[3] * x + m[4] * y + m[5]) / d;
        return d > 0;
    };
    constexpr double kEps = 1e-7;
    auto inside = [&](double x, double y) {
        double sx, sy;
        return map(x, y, sx, sy) && sx >= -kEps && sx <= w + kEps && sy >= -kEps && sy <= h + kEps;
    };
    // Which output pixel corners fall inside the source, one row of corners ahead: a pixel with all four
    // corners inside is sampled, all outside is background, and a mixed one lies on the warped image's
    // edge and gets the background blended in by its 4 x 4 subsample coverage (antialiased edges).
    const size_t cornersPerRow = static_cast<size_t>(image.width) + 1;
    std::vector<char> top(cornersPerRow), bottom(cornersPerRow);
    for (size_t u = 0; u < cornersPerRow; ++u)
        top[u] = inside(double(u), 0);

    PixelBuffer out(image.width, image.height, image.channels, image.bitsPerSample);
    const int nc = image.channels;
    std::vector<double> value(static_cast<size_t>(nc));
    for (int v = 0; v < image.height; ++v) {
        for (size_t u = 0; u < cornersPerRow; ++u)
            bottom[u] = inside(double(u), v + 1.0);
        for (int u = 0; u < image.width; ++u) {
            const size_t i = static_cast<size_t>(u);
            const int corners = top[i] + top[i + 1] + bottom[i] + bottom[i + 1];
            double coverage = 1.0;
            if (corners == 0) {
                coverage = 0.0;
            } else if (corners < 4) {
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        hits += inside(u + (sx + 0.5) / 4, v + (sy + 0.5) / 4);
                coverage = hits / 16.0;
            }
            if (coverage == 0.0) {
                for (int c = 0; c < nc; ++c)
                    out.at(u, v, c) = background[static_cast<size_t>(c)];
                continue;
            }
            double srcX = 0, srcY = 0;
            map(u + 0.5, v + 0.5, srcX, srcY);
            // Bilinear between the four pixel centres around the source point, edges repeated.
            const double fx = std::clamp(srcX - 0.5, 0.0, w - 1), fy = std::clamp(srcY - 0.5, 0.0, h - 1);
            const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
            const int x1 = std::min(x0 + 1, image.width - 1), y1 = std::min(y0 + 1, image.height - 1);
            const double ax = fx - x0, ay = fy - y0;
            for (int c = 0; c < nc; ++c) {
                const double upper = image.at(x0, y0, c) * (1 - ax) + image.at(x1, y0, c) * ax;
                const double lower = image.at(x0, y1, c) * (1 - ax) + image.at(x1, y1, c) * ax;
                const double sample = upper * (1 - ay) + lower * ay;
                out.at(u, v, c) = static_cast<uint16_t>(
                    std::lround(sample * coverage + background[static_cast<size_t>(c)] * (1 - coverage)));
            }
        }
        top.swap(bottom);
    }
    return out;
}

std::array<PointD, 4> perspectiveCorners(int width, int height, int edge, int percent) {
    if (edge < 0 || edge > 3)
        throw std::invalid_argument("the edge must be 0 (top), 1 (bottom), 2 (left) or 3 (right)");
    if (percent < 0 || percent > 99) throw std::invalid_argument("the narrowing must be 0 to 99 percent");
    const double w = width, h = height;
    const double dx = w * percent / 200.0, dy = h * percent / 200.0;
    std::array<PointD, 4> c{PointD{0, 0}, PointD{w, 0}, PointD{w, h}, PointD{0, h}};
    switch (edge) {
    case 0: c[0].x += dx, c[1].x -= dx; break;
    case 1: c[3].x += dx, c[2].x -= dx; break;
    case 2: c[0].y += dy, c[3].y -= dy; break;
    default: c[1].y += dy, c[2].y -= dy; break;
    }
    return c;
}

} // namespace qv::imaging::codecs
