// MagickEngine drawing and text: antialiased shapes in the current line style, width and fill style,
// raster drawing modes applied through a coverage mask, text in a font resolved by fontconfig.
#include "imaging/directsave.h"
#include "imaging/enginestate.h"
#include "imaging/fontresolver.h"
#include "imaging/magickengine.h"

#include <algorithm>
#include <cmath>
#include <list>

namespace qv::imaging {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kCopyPen = 13;

// Binary raster operations on 16-bit samples, numbered 1..16 like the classic pen modes:
// 1 black, 2 not-merge, 3 mask-not-pen, 4 not-copy, 5 mask-pen-not, 6 invert, 7 xor, 8 not-mask,
// 9 mask, 10 not-xor, 11 no-op, 12 merge-not-pen, 13 copy, 14 merge-pen-not, 15 merge, 16 white.
uint16_t rasterOp(int32_t mode, uint16_t d, uint16_t p) {
    const uint16_t nd = uint16_t(~d), np = uint16_t(~p);
    switch (mode) {
    case 1: return 0;
    case 2: return uint16_t(~(d | p));
    case 3: return uint16_t(d & np);
    case 4: return np;
    case 5: return uint16_t(nd & p);
    case 6: return nd;
    case 7: return uint16_t(d ^ p);
    case 8: return uint16_t(~(d & p));
    case 9: return uint16_t(d & p);
    case 10: return uint16_t(~(d ^ p));
    case 11: return d;
    case 12: return uint16_t(d | np);
    case 14: return uint16_t(nd | p);
    case 15: return uint16_t(d | p);
    case 16: return 0xFFFF;
    default: return p;
    }
}

std::vector<double> dashPattern(int32_t style, int width) {
    const double w = std::max(1, width);
    switch (style) {
    case 1: return {6 * w, 3 * w};
    case 2: return {1.5 * w, 2 * w};
    case 3: return {6 * w, 2 * w, 1.5 * w, 2 * w};
    case 4: return {6 * w, 2 * w, 1.5 * w, 2 * w, 1.5 * w, 2 * w};
    default: return {}; // solid, invisible, inside solid
    }
}

// An 8x8 tile of hatch lines in the colour on a transparent ground, for fill styles 2..7
// (horizontal, vertical, upward diagonal, downward diagonal, cross, diagonal cross).
Magick::Image hatchTile(int32_t style, const Magick::Color& colour) {
    Magick::Image tile(Magick::Geometry(8, 8), Magick::Color(0, 0, 0, MaxRGB));
    tile.matte(true);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool h = y == 0, v = x == 0, up = (x + y) % 8 == 7, down = x == y;
            const bool on = (style == 2 && h) || (style == 3 && v) || (style == 4 && up) ||
                            (style == 5 && down) || (style == 6 && (h || v)) || (style == 7 && (up || down));
            if (on) tile.pixelColor(unsigned(x), unsigned(y), colour);
        }
    return tile;
}

} // namespace

// Draws one shape: the drawables describe the geometry; stroke and fill come from the settings.
// filled: whether the shape has an inside that the fill style applies to; solidFill: fill with the pen
// colour whatever the fill style (a filled box).
static void drawShape(EngineState& s, const char* op, std::list<Magick::Drawable> shape,
                      std::optional<int32_t> colour, bool filled, bool solidFill = false) {
    if (colour) s.penColor = *colour;
    const DrawAttributes d = s.draw;
    const int32_t penColour = s.penColor;
    const Magick::Color pen = colorFromLong(penColour);
    s.modify(
        op,
        [&](Magick::Image& img) {
            const bool useMask = d.mode != kCopyPen;
            Magick::Image target =
                useMask ? Magick::Image(Magick::Geometry(img.columns(), img.rows()), Magick::Color("white"))
                        : img;
            const Magick::Color strokeColour = useMask ? Magick::Color("black") : pen;
            std::list<Magick::Drawable> list;
            // The raster modes' mask is drawn exactly as copy mode draws, black on white (GM's aliased
            // thin lines have gaps); every pixel copy mode would change, however little, is then
            // combined whole with the pen, so XOR drawing stays reversible.
            list.push_back(Magick::DrawableStrokeAntialias(true));
            target.antiAlias(true);
            if (d.style == 5)
                list.push_back(Magick::DrawableStrokeColor(Magick::Color()));
            else
                list.push_back(Magick::DrawableStrokeColor(strokeColour));
            list.push_back(Magick::DrawableStrokeWidth(std::max(1, d.width)));
            const auto dashes = dashPattern(d.style, d.width);
            if (!dashes.empty()) {
                std::vector<double> arr = dashes;
                arr.push_back(0); // the list ends with a zero
                list.push_back(Magick::DrawableDashArray(arr.data()));
            }
            if (solidFill) {
                list.push_back(Magick::DrawableFillColor(strokeColour));
            } else if (!filled || d.fillStyle == 1) {
                list.push_back(Magick::DrawableFillColor(Magick::Color()));
            } else if (d.fillStyle == 0) {
                list.push_back(
                    Magick::DrawableFillColor(useMask ? Magick::Color("black") : colorFromLong(d.fillColor)));
            } else {
                target.fillPattern(
                    hatchTile(d.fillStyle, useMask ? Magick::Color("black") : colorFromLong(d.fillColor)));
            }
            list.splice(list.end(), shape);
            target.draw(list);
            if (!useMask) {
                img = target;
                return;
            }
            // Combine each covered pixel with the pen through the raster operation.
            img.classType(Magick::DirectClass);
            const unsigned w = img.columns(), h = img.rows();
            const uint16_t pr = uint16_t(redOf(penColour) * 257), pg = uint16_t(greenOf(penColour) * 257),
                           pb = uint16_t(blueOf(penColour) * 257);
            for (unsigned y = 0; y < h; ++y) {
                const Magick::PixelPacket* m = target.getConstPixels(0, y, w, 1);
                Magick::PixelPacket* p = img.getPixels(0, y, w, 1);
                for (unsigned x = 0; x < w; ++x) {
                    if (m[x].red == MaxRGB) continue; // not touched by the shape
                    p[x].red = rasterOp(d.mode, p[x].red, pr);
                    p[x].green = rasterOp(d.mode, p[x].green, pg);
                    p[x].blue = rasterOp(d.mode, p[x].blue, pb);
                }
                img.syncPixels();
            }
        },
        false);
}

// Drawing honours the processing area by putting back everything outside it.
static void confineToArea(EngineState& s, const Magick::Image& before) {
    const int iw = int(before.columns()), ih = int(before.rows());
    const int x0 = std::clamp(s.area.x, 0, iw), y0 = std::clamp(s.area.y, 0, ih);
    const int x1 = std::clamp(s.area.x + s.area.width, 0, iw),
              y1 = std::clamp(s.area.y + s.area.height, 0, ih);
    Magick::Image drawn = s.image;
    Magick::Image restored = before;
    if (x1 > x0 && y1 > y0) {
        drawn.crop(Magick::Geometry(unsigned(x1 - x0), unsigned(y1 - y0), x0, y0));
        drawn.page(Magick::Geometry(0, 0, 0, 0));
        restored.composite(drawn, x0, y0, Magick::CopyCompositeOp);
    }
    s.image = restored;
    s.bpp = bitsPerPixelOfImage(s.image, s.undoBpp);
}

// With the inside-solid style (6) a closed outline is drawn within the shape's bounds: its centre
// line moves inward by half the pen width.
static double insideInset(const EngineState& s) {
    return s.draw.style == 6 ? (std::max(1, s.draw.width) - 1) / 2.0 : 0.0;
}

// GraphicsMagick traces an ellipse with one point for every 1/radius radians (at most pi/8) and keeps
// a primitive record and a polygon edge for each, about 64 bytes a point: a huge radius or angle span
// would allocate gigabytes before a pixel is drawn, so the trace is checked against the budget first.
static void requireTraceFits(EngineState& s, const char* op, double rx, double ry, double spanDegrees) {
    const double r = std::max({std::abs(rx), std::abs(ry), 1.0});
    const double points = std::abs(spanDegrees) * kPi / 180.0 * std::max(r, 8.0 / kPi) + 16.0;
    const double bytes = points * 64.0;
    s.requireMemory(op, bytes >= 9.2e18 ? INT64_MAX : int64_t(bytes), "tracing the outline");
}

// An arc's start in [0, 360) and its end after it by at most a full turn: more turns draw the same
// pixels, and GraphicsMagick would trace every one of them.
static std::pair<double, double> normalisedArc(int a0, int a1) {
    const double start = std::fmod(double(a0), 360.0) + (a0 < 0 ? 360.0 : 0.0);
    double span = double(a1) - double(a0);
    if (span < 0) span += 360.0;
    return {start, start + std::min(span, 360.0)};
}

namespace {
template <typename F> void drawConfined(EngineState& s, F&& draw) {
    s.requireImage("Draw");
    s.ensureDecoded();
    // Only a drawing confined to the area needs the picture as it was (holding it costs a copy).
    std::optional<Magick::Image> before;
    if (s.area.on) before = s.image;
    const int32_t id = s.imageId;
    draw();
    // A drawing that changed nothing (nothing to draw) leaves the image as it is.
    if (before && s.imageId != id) confineToArea(s, *before);
}
} // namespace

void MagickEngine::drawText(int x, int y, const std::string& text, std::optional<int32_t> colour) {
    if (text.empty()) return;
    if (colour) m->penColor = *colour;
    const TextFont f = m->font;
    TextDrawing t;
    t.x = x;
    t.text = text;
    t.fontFile = resolveFontFile(f.name, f.bold, f.italic);
    if (t.fontFile.empty()) m->refuse("no installed font matches \"" + f.name + "\"");
    // Points at the screen's 96 dpi; GM counts one point as one pixel.
    t.pixels = std::max<int32_t>(1, f.size) * 96.0 / 72.0;
    t.colour = m->penColor;
    t.underline = f.underline;
    t.strikethrough = f.strikethrough;
    // On a JPEG not yet decoded the text is recorded (measured now, so a font that fails fails here).
    if (canDefer(*m)) {
        NumericLocaleGuard locale;
        try {
            // The metrics depend on the font, its size and the text: a one-pixel image serves.
            Magick::Image probe(Magick::Geometry(1, 1), Magick::Color());
            measureText(probe, t, y);
        } catch (...) {
            rethrowAsImagingError(m->fileName, ErrorCategory::InvalidArgument);
        }
        defer(*m, "DrawText", std::move(t));
        return;
    }
    drawConfined(*m, [&] {
        m->modify(
            "DrawText",
            [&](Magick::Image& img) {
                measureText(img, t, y);
                drawTextOn(img, t);
            },
            false);
    });
}

void MagickEngine::drawLine(int x1, int y1, int x2, int y2, std::optional<int32_t> colour,
                            std::optional<bool> box, std::optional<bool> fill) {
    drawConfined(*m, [&] {
        std::list<Magick::Drawable> shape;
        if (box.value_or(false) || fill.value_or(false)) {
            const double in = insideInset(*m);
            shape.push_back(Magick::DrawableRectangle(std::min(x1, x2) + in, std::min(y1, y2) + in,
                                                      std::max(x1, x2) - in, std::max(y1, y2) - in));
            drawShape(*m, "DrawLine", std::move(shape), colour, true, fill.value_or(false));
        } else {
            shape.push_back(Magick::DrawableLine(x1, y1, x2, y2));
            drawShape(*m, "DrawLine", std::move(shape), colour, false);
        }
    });
}

void MagickEngine::drawCircle(int x, int y, int radius, std::optional<int32_t> colour,
                              std::optional<double> aspect) {
    if (radius <= 0) return;
    const double ry = radius * aspect.value_or(1.0);
    requireTraceFits(*m, "DrawCircle", radius, ry, 360);
    drawConfined(*m, [&] {
        const double in = insideInset(*m);
        std::list<Magick::Drawable> shape{Magick::DrawableEllipse(x, y, std::max(0.0, radius - in),
                                                                  std::max(0.0, std::abs(ry) - in), 0, 360)};
        drawShape(*m, "DrawCircle", std::move(shape), colour, true);
    });
}

void MagickEngine::drawArc(int cx, int cy, int rx, int ry, int a0, int a1, std::optional<int32_t> colour) {
    const auto [start, end] = normalisedArc(a0, a1);
    requireTraceFits(*m, "DrawArc", rx, ry, end - start);
    drawConfined(*m, [&] {
        std::list<Magick::Drawable> shape{Magick::DrawableEllipse(cx, cy, rx, ry, start, end)};
        drawShape(*m, "DrawArc", std::move(shape), colour, false);
    });
}

void MagickEngine::drawPie(int cx, int cy, int rx, int ry, int a0, int a1, std::optional<int32_t> colour) {
    requireTraceFits(*m, "DrawPie", rx, ry, 360);
    const auto [a, end] = normalisedArc(a0, a1);
    drawConfined(*m, [&] {
        const double s = a * kPi / 180, e = end * kPi / 180;
        std::list<Magick::VPath> path;
        path.push_back(Magick::PathMovetoAbs(Magick::Coordinate(cx, cy)));
        path.push_back(
            Magick::PathLinetoAbs(Magick::Coordinate(cx + rx * std::cos(s), cy + ry * std::sin(s))));
        path.push_back(Magick::PathArcAbs(Magick::PathArcArgs(rx, ry, 0, end - a > 180, true,
                                                              cx + rx * std::cos(e), cy + ry * std::sin(e))));
        path.push_back(Magick::PathClosePath());
        std::list<Magick::Drawable> shape{Magick::DrawablePath(path)};
        drawShape(*m, "DrawPie", std::move(shape), colour, true);
    });
}

void MagickEngine::drawRoundRect(int x1, int y1, int x2, int y2, int cw, int ch,
                                 std::optional<int32_t> colour) {
    requireTraceFits(*m, "DrawRoundRect", cw / 2.0, ch / 2.0, 360);
    drawConfined(*m, [&] {
        // GM takes the corners and the corner radii, whatever its parameter names say.
        std::list<Magick::Drawable> shape{Magick::DrawableRoundRectangle(
            std::min(x1, x2) + insideInset(*m), std::min(y1, y2) + insideInset(*m),
            std::max(x1, x2) - insideInset(*m), std::max(y1, y2) - insideInset(*m), std::abs(cw) / 2.0,
            std::abs(ch) / 2.0)};
        drawShape(*m, "DrawRoundRect", std::move(shape), colour, true);
    });
}

void MagickEngine::drawCurve(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                             std::optional<int32_t> colour) {
    drawConfined(*m, [&] {
        std::list<Magick::Coordinate> pts{{double(x1), double(y1)},
                                          {double(x2), double(y2)},
                                          {double(x3), double(y3)},
                                          {double(x4), double(y4)}};
        std::list<Magick::Drawable> shape{Magick::DrawableBezier(pts)};
        drawShape(*m, "DrawCurve", std::move(shape), colour, false);
    });
}

void MagickEngine::drawPolygon(int x1, int y1, int x2, int y2, std::optional<int> x3, std::optional<int> y3,
                               std::optional<int> x4, std::optional<int> y4, std::optional<int> x5,
                               std::optional<int> y5, std::optional<int> x6, std::optional<int> y6,
                               std::optional<int32_t> colour) {
    std::list<Magick::Coordinate> pts{{double(x1), double(y1)}, {double(x2), double(y2)}};
    const std::optional<int>* rest[][2] = {{&x3, &y3}, {&x4, &y4}, {&x5, &y5}, {&x6, &y6}};
    for (auto& p : rest) {
        if (p[0]->has_value() != p[1]->has_value()) m->refuse("DrawPolygon: a point needs both x and y");
        if (p[0]->has_value()) pts.emplace_back(double(**p[0]), double(**p[1]));
    }
    drawConfined(*m, [&] {
        std::list<Magick::Drawable> shape;
        if (pts.size() == 2)
            shape.push_back(Magick::DrawablePolyline(pts));
        else
            shape.push_back(Magick::DrawablePolygon(pts));
        drawShape(*m, "DrawPolygon", std::move(shape), colour, pts.size() > 2);
    });
}

DrawAttributes MagickEngine::drawAttributes() const {
    return m->draw;
}

void MagickEngine::setDrawAttributes(const DrawAttributes& a) {
    if (a.mode < 1 || a.mode > 16) m->refuse("drawing mode must be 1 to 16");
    if (a.style < 0 || a.style > 6) m->refuse("line style must be 0 to 6");
    if (a.width < 1) m->refuse("line width must be at least 1");
    if (a.fillStyle < 0 || a.fillStyle > 7) m->refuse("fill style must be 0 to 7");
    m->draw = a;
    m->draw.fillColor &= 0xFFFFFF;
}

TextFont MagickEngine::font() const {
    return m->font;
}

void MagickEngine::setFont(const TextFont& font) {
    if (font.size < 1 || font.size > 2000) m->refuse("font size must be 1 to 2000");
    m->font = font;
}

} // namespace qv::imaging
