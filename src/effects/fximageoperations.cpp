// The image operations of FX: the forwarding members, the converting ones and the five with logic of
// their own (Colorize, ResizePercent, ResizeAspect, ColorSeparation, Matrix).
#include "clsqveffects.h"

#include "errors.h"
#include "fxerrors.h"

#include <array>

namespace qv::effects {

using imaging::ImagingEngine;
using vbs::BoundCall;
using vbs::optional;
using vbs::param;
using vbs::ParamType;
using vbs::Variant;

namespace {

// The image's width and height as the 16-bit Integers the fitting arithmetic works on.
std::pair<int16_t, int16_t> imageSize(const ImagingEngine& engine) {
    return {vbs::toInt16(Variant::fromInt32(engine.width())),
            vbs::toInt16(Variant::fromInt32(engine.height()))};
}

double nearest(double x) {
    return vbs::roundHalfEven(x);
}

int16_t toInteger(double x) {
    return vbs::toInt16(Variant::fromDouble(x));
}

} // namespace

void clsQVEffects::colorize(int32_t colour) {
    ImagingEngine& e = eng();
    const int red = colour & 255;
    const int green = (colour & 65280) / 256;
    const int blue = (colour & 16711680) / 65536;
    e.adjustHSL(0, -100, 0);
    e.adjustRGB(1, red, green, blue);
}

void clsQVEffects::resizePercent(int16_t percent) {
    const auto [width, height] = imageSize(eng());
    const double scale = percent / 100.0;
    const double newHeight = nearest(scale * height);
    const double newWidth = nearest(scale * width);
    resizeAspect(vbs::toInt32(Variant::fromDouble(newWidth)), vbs::toInt32(Variant::fromDouble(newHeight)),
                 false);
}

void clsQVEffects::resizeAspect(int32_t maxWidth, int32_t maxHeight, bool stretch) {
    ImagingEngine& e = eng();
    const auto [width, height] = imageSize(e);
    // The fit divides by both sides; an empty image has nothing to divide by.
    if (width == 0 || height == 0) throw vbs::ScriptError(vbs::ERR_DIVISION_BY_ZERO);
    double newWidth = 0;
    double newHeight = 0;
    if (height > width) {
        newWidth = nearest(width * (double(maxHeight) / height));
        newHeight = maxHeight;
        if (newWidth > maxWidth) {
            newHeight = nearest(height * (double(maxWidth) / width));
            newWidth = maxWidth;
        }
    } else {
        newHeight = nearest(height * (double(maxWidth) / width));
        newWidth = maxWidth;
        if (newHeight > maxHeight) {
            newWidth = nearest(width * (double(maxHeight) / height));
            newHeight = maxHeight;
        }
    }
    if (!stretch) {
        if (newWidth > width && newHeight > height) return;
        // Near a scale of 1 one side can round past the image while the other does not: fit again into
        // the box narrowed to the image's own size on that side.
        if (newWidth > width) return resizeAspect(width, maxHeight, false);
        if (newHeight > height) return resizeAspect(maxWidth, height, false);
    }
    // A side that rounds to nothing (a 1000 x 4 strip fitted into 100 x 100) keeps one pixel, so that a
    // valid image never stops a batch; negative sizes still reach the engine, which refuses them.
    const auto side = [](double v) { return v == 0 ? int16_t(1) : toInteger(v); };
    e.picResize(side(newWidth), side(newHeight));
}

void clsQVEffects::colorSeparation(int16_t type) {
    if (type < 0 || type > 12) return;
    const int model = type == 12 ? 3 : type / 3;
    const int plane = type == 12 ? 3 : type % 3;
    ImagingEngine& e = eng();
    e.separate(model);
    const int32_t handle = e.separatedPlane(plane);
    e.setImageHandle(handle);
}

void clsQVEffects::bindImageOperations() {
    auto noArguments = [this](const vbs::String& name, void (ImagingEngine::*fn)()) {
        method(name, {}, [this, fn](BoundCall&) {
            (eng().*fn)();
            return Variant();
        });
    };
    noArguments(u"AutoContrast", &ImagingEngine::autoContrast);
    noArguments(u"Blur", &ImagingEngine::blur);
    noArguments(u"Diffuse", &ImagingEngine::diffuse);
    noArguments(u"Dilate", &ImagingEngine::dilate);
    noArguments(u"Emboss", &ImagingEngine::emboss);
    noArguments(u"Equalize", &ImagingEngine::equalize);
    noArguments(u"Erode", &ImagingEngine::erode);
    noArguments(u"Flip", &ImagingEngine::flip);
    noArguments(u"Median", &ImagingEngine::median);
    noArguments(u"Mirror", &ImagingEngine::mirror);
    noArguments(u"Negate", &ImagingEngine::negate);
    noArguments(u"Outline", &ImagingEngine::outline);

    forwardIntegers(u"Brightness", &ImagingEngine::brightness);
    forwardIntegers(u"Blend", &ImagingEngine::blend);
    forwardIntegers(u"Mosaic", &ImagingEngine::mosaic);
    forwardIntegers(u"Posterize", &ImagingEngine::posterize);
    forwardIntegers(u"Sharpen", &ImagingEngine::sharpen);
    forwardIntegers(u"Soften", &ImagingEngine::soften);
    forwardIntegers(u"Solarize", &ImagingEngine::solarize);
    forwardIntegers(u"Parabolic", &ImagingEngine::parabolic);
    forwardIntegers(u"Pinch", &ImagingEngine::pinch);

    forwardIntegers(u"Resample", &ImagingEngine::resample);
    forwardIntegers(u"Resize", &ImagingEngine::resize);
    forwardIntegers(u"PICResize", &ImagingEngine::picResize);
    forwardIntegers(u"Twist", &ImagingEngine::twist);
    forwardIntegers(u"Tile", &ImagingEngine::tile);
    forwardIntegers(u"Noise", &ImagingEngine::noise);
    forwardIntegers(u"Perspective", &ImagingEngine::perspective);

    forwardIntegers(u"Buttonize", &ImagingEngine::buttonize);
    forwardIntegers(u"AdjustHSL", &ImagingEngine::adjustHSL);
    forwardIntegers(u"ColorDepth", &ImagingEngine::colorDepth);
    forwardIntegers(u"MBlur", &ImagingEngine::mBlur);
    forwardIntegers(u"Ripple", &ImagingEngine::ripple);

    forwardIntegers(u"AdjustRGB", &ImagingEngine::adjustRGB);
    forwardIntegers(u"Crop", &ImagingEngine::crop);
    forwardIntegers(u"PWarp", &ImagingEngine::pWarp);

    method(u"CropBorder", {param(ParamType::Single), param(ParamType::Integer)}, [this](BoundCall& c) {
        eng().cropBorder(c.single(0), c.integer(1));
        return Variant();
    });
    method(u"AutoCrop",
           {param(ParamType::Single), optional(ParamType::Variant), optional(ParamType::Variant)},
           [this](BoundCall& c) {
               const std::optional<int32_t> colour = optionalLong(c, 1);
               const std::optional<int32_t> margin = optionalLong(c, 2);
               eng().autoCrop(c.single(0), colour, margin);
               return Variant();
           });
    std::vector<vbs::Param> mergeParams{param(ParamType::Boolean)};
    mergeParams.insert(mergeParams.end(), 6, optional(ParamType::Variant));
    method(u"Merge", std::move(mergeParams), [this](BoundCall& c) {
        std::optional<std::string> file;
        if (!c.isMissing(1)) {
            const vbs::String text = vbs::toStringValue(c[1]);
            file = text.empty() ? std::string() : nativePath(text);
        }
        const std::optional<int32_t> x = optionalLong(c, 2);
        const std::optional<int32_t> y = optionalLong(c, 3);
        const std::optional<int32_t> opacity = optionalLong(c, 4);
        const std::optional<int32_t> mode = optionalLong(c, 5);
        const std::optional<int32_t> transparent = optionalLong(c, 6);
        eng().merge(c.boolean(0), file, x, y, opacity, mode, transparent);
        return Variant();
    });

    // ---- Converting members ----
    method(u"Rotate", {param(ParamType::Integer)}, [this](BoundCall& c) {
        eng().rotate(static_cast<double>(c.integer(0)));
        return Variant();
    });
    method(u"Swirl", {param(ParamType::Integer)}, [this](BoundCall& c) {
        eng().swirl(static_cast<double>(c.integer(0)));
        return Variant();
    });
    // Declared Integer: a fractional gamma becomes the nearest integer on entry.
    method(u"Gamma", {param(ParamType::Integer)}, [this](BoundCall& c) {
        eng().gamma(static_cast<float>(c.integer(0)));
        return Variant();
    });
    method(u"ReplaceColors",
           {param(ParamType::Variant), param(ParamType::Variant), param(ParamType::Variant)},
           [this](BoundCall& c) {
               const int32_t oldColour = vbs::toInt32(c[0]);
               const int32_t newColour = vbs::toInt32(c[1]);
               const int32_t tolerance = vbs::toInt32(c[2]);
               eng().replaceColors(oldColour, newColour, tolerance);
               return Variant();
           });

    // ---- Members with logic of their own ----
    method(u"Colorize", {param(ParamType::Long)}, [this](BoundCall& c) {
        colorize(c.longValue(0));
        return Variant();
    });
    method(u"ResizePercent", {param(ParamType::Integer)}, [this](BoundCall& c) {
        resizePercent(c.integer(0));
        return Variant();
    });
    method(u"ResizeAspect",
           {param(ParamType::Long), param(ParamType::Long),
            optional(ParamType::Boolean, Variant::fromBool(false))},
           [this](BoundCall& c) {
               resizeAspect(c.longValue(0), c.longValue(1), c.boolean(2));
               return Variant();
           });
    method(u"ColorSeparation", {param(ParamType::Integer)}, [this](BoundCall& c) {
        colorSeparation(c.integer(0));
        return Variant();
    });
    // Matrix inten, divr, i1 ... i9: the engine takes the kernel (nine entries and a closing 0), then
    // the divisor, then the intensity.
    method(u"Matrix", std::vector<vbs::Param>(11, param(ParamType::Integer)), [this](BoundCall& c) {
        std::array<int16_t, 10> kernel{};
        for (size_t i = 0; i < 9; ++i)
            kernel[i] = c.integer(2 + i);
        eng().matrix(kernel, c.integer(1), c.integer(0));
        return Variant();
    });
}

} // namespace qv::effects
