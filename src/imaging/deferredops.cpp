// Recorded operations (desaturation, text) carried out on GraphicsMagick's image or on 8-bit samples.
#include "imaging/deferredops.h"

#include "imaging/enginestate.h"

#include <algorithm>
#include <climits>
#include <list>

namespace qv::imaging {

// Draws text and removes colour, either on a Magick image or directly on packed 8-bit RGB samples.
// applyDeferred replays recorded operations on an image, while lightness8 and drawText8 serve the
// sample path. measureText has to run before a text is drawn: drawTextOn places it by the
// baseline, and drawText8 picks the area to work on from the box. modulateHsl turns offsets around
// 0 into percentages around 100, so a saturation of -100 becomes 0, which is grey, and a hue of
// 180 becomes 200.
void modulateHsl(Magick::Image& image, int hue, int saturation, int lightness) {
    image.modulate(100.0 + lightness, 100.0 + saturation, 100.0 + hue * 100.0 / 180.0);
}

// y is the top of the line. With y 10, ascent 20, descent -5 and 24 pixels, the baseline is 30,
// the margin 26, the top -16 and the bottom 61. The font and size stay set on the image passed in.
void measureText(Magick::Image& on, TextDrawing& t, int y) {
    on.font(t.fontFile);
    on.fontPointsize(t.pixels);
    Magick::TypeMetric metrics;
    on.fontTypeMetrics(t.text, &metrics);
    t.baseline = y + metrics.ascent();
    // Room for glyph parts that reach past the metrics; drawText8 would cut off whatever lies
    // outside the box.
    const int margin = int(t.pixels) + 2;
    t.left = t.x - margin;
    t.right = t.x + int(metrics.textWidth()) + margin;
    t.top = int(t.baseline - metrics.ascent()) - margin;
    t.bottom = int(t.baseline - metrics.descent()) + margin;
}

// dx and dy are the position of this image within the full picture: a text at x 120 lands at 20 in
// a patch that starts at 100.
void drawTextOn(Magick::Image& image, const TextDrawing& t, int dx, int dy) {
    image.font(t.fontFile);
    image.fontPointsize(t.pixels);
    std::list<Magick::Drawable> list;
    list.push_back(Magick::DrawableFont(t.fontFile));
    list.push_back(Magick::DrawablePointSize(t.pixels));
    list.push_back(Magick::DrawableTextAntialias(true));
    list.push_back(Magick::DrawableStrokeColor(Magick::Color()));
    list.push_back(Magick::DrawableFillColor(colorFromLong(t.colour)));
    list.push_back(Magick::DrawableGravity(Magick::NorthWestGravity));
    if (t.underline) list.push_back(Magick::DrawableTextDecoration(Magick::UnderlineDecoration));
    if (t.strikethrough) list.push_back(Magick::DrawableTextDecoration(Magick::LineThroughDecoration));
    list.push_back(Magick::DrawableText(t.x - dx, t.baseline - dy, t.text));
    image.draw(list);
}

void applyDeferred(Magick::Image& image, const std::vector<DeferredOp>& ops) {
    // Order matters: a text recorded before a desaturation turns grey with the picture, a later
    // one keeps its colour.
    for (const DeferredOp& op : ops) {
        if (const auto* text = std::get_if<TextDrawing>(&op))
            drawTextOn(image, *text);
        else
            modulateHsl(image, 0, -100, 0);
    }
}

std::vector<uint8_t> lightness8(const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> grey(rgb.size() / 3);
    const uint8_t* p = rgb.data();
    for (size_t i = 0; i < grey.size(); ++i) {
        const uint8_t r = p[3 * i], g = p[3 * i + 1], b = p[3 * i + 2];
        const unsigned hi = std::max(std::max(r, g), b), lo = std::min(std::min(r, g), b);
        // The HSL lightness, rounded down: pure red (255, 0, 0) gives 127.
        grey[i] = uint8_t((hi + lo) >> 1);
    }
    return grey;
}

void drawText8(std::vector<uint8_t>& rgb, int width, int height, const std::vector<TextDrawing>& texts) {
    // With no texts these starting values clamp to an empty area, and the function returns below.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const TextDrawing& t : texts) {
        left = std::min(left, t.left);
        top = std::min(top, t.top);
        right = std::max(right, t.right);
        bottom = std::max(bottom, t.bottom);
    }
    const int x0 = std::clamp(left, 0, width), x1 = std::clamp(right, 0, width);
    const int y0 = std::clamp(top, 0, height), y1 = std::clamp(bottom, 0, height);
    if (x1 <= x0 || y1 <= y0) return;
    const auto w = size_t(x1 - x0), h = size_t(y1 - y0);
    std::vector<uint8_t> patch(w * h * 3);
    for (size_t r = 0; r < h; ++r)
        std::copy_n(rgb.data() + ((size_t(y0) + r) * size_t(width) + size_t(x0)) * 3, w * 3,
                    patch.data() + r * w * 3);
    Magick::Image img(unsigned(w), unsigned(h), "RGB", Magick::CharPixel, patch.data());
    for (const TextDrawing& t : texts)
        drawTextOn(img, t, x0, y0);
    // The image holds its own copy of the pixels, so the drawn result must be fetched back into
    // the patch.
    img.write(0, 0, unsigned(w), unsigned(h), "RGB", Magick::CharPixel, patch.data());
    for (size_t r = 0; r < h; ++r)
        std::copy_n(patch.data() + r * w * 3, w * 3,
                    rgb.data() + ((size_t(y0) + r) * size_t(width) + size_t(x0)) * 3);
}

} // namespace qv::imaging
