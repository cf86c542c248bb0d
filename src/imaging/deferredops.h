// Operations on a JPEG not yet decoded that are recorded instead of done: desaturation and text. They
// are carried out on GraphicsMagick's image when the photo is decoded for anything else, or on the
// 8-bit samples of the direct save (directsave.h), with the same results.
#pragma once

#include <Magick++.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace qv::imaging {

// AdjustHSL 0, -100, 0: every pixel becomes its HSL lightness, (max + min) / 2 rounded down.
struct Desaturation {};

// DrawText with everything the drawing needs resolved at the call (font file, size in pixels, the
// baseline from the font's metrics), so that drawing it later draws the same pixels.
struct TextDrawing {
    int x = 0;
    double baseline = 0;
    std::string text;
    std::string fontFile;
    double pixels = 12; // font size
    int32_t colour = 0; // 0x00BBGGRR
    bool underline = false;
    bool strikethrough = false;
    // The box the glyphs can touch, in image coordinates (generous: a font size on every side).
    int left = 0, top = 0, right = 0, bottom = 0;
};

using DeferredOp = std::variant<Desaturation, TextDrawing>;

// The GM forms, the one place each is written: AdjustHSL's modulate and DrawText's drawing (the text
// shifted by -dx, -dy, for a patch cut out of the image at dx, dy).
void modulateHsl(Magick::Image& image, int hue, int saturation, int lightness);
void drawTextOn(Magick::Image& image, const TextDrawing& t, int dx = 0, int dy = 0);
// Measures the text for t (font, size and text set) with the settings of `on` and fills in its baseline
// below y and its box.
void measureText(Magick::Image& on, TextDrawing& t, int y);

// Carries the recorded operations out, in order, on the decoded photo.
void applyDeferred(Magick::Image& image, const std::vector<DeferredOp>& ops);

// The 8-bit forms on interleaved samples (3 a pixel): the lightness of each pixel (one sample a pixel:
// the desaturated photo, its three channels equal), and texts drawn in order
// by GM on one patch covering all their boxes (the rest of the photo never passes through GM's pixel
// cache; between texts the patch keeps GM's 16 bits, as the whole image would).
std::vector<uint8_t> lightness8(const std::vector<uint8_t>& rgb);
void drawText8(std::vector<uint8_t>& rgb, int width, int height, const std::vector<TextDrawing>& texts);

} // namespace qv::imaging
