// The image operations of FX: the forwarding members, the converting ones and the five with logic of
// their own (Colorize, ResizePercent, ResizeAspect, ColorSeparation, Matrix).
#include "effects/fxmembers.h"

#include "effects/fxerrors.h"
#include "vbscript/errors.h"

#include <array>

namespace qv::effects {

namespace {

// The image's width and height as the 16-bit Integers the fitting arithmetic works on.
std::pair<int16_t, int16_t> imageSize(const ImagingEngine& engine) {
    const imaging::ImageFacts facts = engine.facts();
    return {vbs::toInt16(Variant::fromInt32(facts.width)), vbs::toInt16(Variant::fromInt32(facts.height))};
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

std::vector<clsQVEffects::Member> clsQVEffects::imageOperationMembers() {
    const auto opt = [](const char16_t* name) {
        return optional(ParamType::Variant, Variant::missing(), name);
    };
    return {
        forwarding<&ImagingEngine::autoContrast>(u"AutoContrast"),
        forwarding<&ImagingEngine::blur>(u"Blur"),
        forwarding<&ImagingEngine::diffuse>(u"Diffuse"),
        forwarding<&ImagingEngine::dilate>(u"Dilate"),
        forwarding<&ImagingEngine::emboss>(u"Emboss"),
        forwarding<&ImagingEngine::equalize>(u"Equalize"),
        forwarding<&ImagingEngine::erode>(u"Erode"),
        forwarding<&ImagingEngine::flip>(u"Flip"),
        forwarding<&ImagingEngine::median>(u"Median"),
        forwarding<&ImagingEngine::mirror>(u"Mirror"),
        forwarding<&ImagingEngine::negate>(u"Negate"),
        forwarding<&ImagingEngine::outline>(u"Outline"),

        forwarding<&ImagingEngine::brightness>(u"Brightness"),
        forwarding<&ImagingEngine::blend>(u"Blend"),
        forwarding<&ImagingEngine::mosaic>(u"Mosaic"),
        forwarding<&ImagingEngine::posterize>(u"Posterize"),
        forwarding<&ImagingEngine::sharpen>(u"Sharpen"),
        forwarding<&ImagingEngine::soften>(u"Soften"),
        forwarding<&ImagingEngine::solarize>(u"Solarize"),
        forwarding<&ImagingEngine::parabolic>(u"Parabolic"),
        forwarding<&ImagingEngine::pinch>(u"Pinch"),

        forwarding<&ImagingEngine::resample>(u"Resample"),
        forwarding<&ImagingEngine::resize>(u"Resize"),
        forwarding<&ImagingEngine::picResize>(u"PICResize"),
        forwarding<&ImagingEngine::twist>(u"Twist"),
        forwarding<&ImagingEngine::tile>(u"Tile"),
        forwarding<&ImagingEngine::noise>(u"Noise"),
        forwarding<&ImagingEngine::perspective>(u"Perspective"),

        forwarding<&ImagingEngine::buttonize>(u"Buttonize"),
        forwarding<&ImagingEngine::adjustHSL>(u"AdjustHSL"),
        forwarding<&ImagingEngine::colorDepth>(u"ColorDepth"),
        forwarding<&ImagingEngine::mBlur>(u"MBlur"),
        forwarding<&ImagingEngine::ripple>(u"Ripple"),

        forwarding<&ImagingEngine::adjustRGB>(u"AdjustRGB"),
        forwarding<&ImagingEngine::crop>(u"Crop"),
        forwarding<&ImagingEngine::pWarp>(u"PWarp"),

        {u"CropBorder",
         Method,
         {param(ParamType::Single, u"sigA"), param(ParamType::Integer, u"intA")},
         [](clsQVEffects& fx, BoundCall& c) {
             fx.eng().cropBorder(c.single(0), c.integer(1));
             return Variant();
         }},
        {u"AutoCrop",
         Method,
         {param(ParamType::Single, u"sigA"), opt(u"varoA"), opt(u"varoB")},
         [](clsQVEffects& fx, BoundCall& c) {
             const std::optional<int32_t> colour = optionalLong(c, 1);
             const std::optional<int32_t> margin = optionalLong(c, 2);
             fx.eng().autoCrop(c.single(0), colour, margin);
             return Variant();
         }},
        {u"Merge",
         Method,
         {param(ParamType::Boolean, u"bolA"), opt(u"varoA"), opt(u"varoB"), opt(u"varoC"), opt(u"varoD"),
          opt(u"varoE"), opt(u"varoF")},
         [](clsQVEffects& fx, BoundCall& c) {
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
             fx.eng().merge(c.boolean(0), file, x, y, opacity, mode, transparent);
             return Variant();
         }},

        // ---- Converting members ----
        {u"Rotate",
         Method,
         {param(ParamType::Integer, u"intA")},
         [](clsQVEffects& fx, BoundCall& c) {
             fx.eng().rotate(static_cast<double>(c.integer(0)));
             return Variant();
         }},
        {u"Swirl",
         Method,
         {param(ParamType::Integer, u"intA")},
         [](clsQVEffects& fx, BoundCall& c) {
             fx.eng().swirl(static_cast<double>(c.integer(0)));
             return Variant();
         }},
        // Declared Integer: a fractional gamma becomes the nearest integer on entry.
        {u"Gamma",
         Method,
         {param(ParamType::Integer, u"sigA")},
         [](clsQVEffects& fx, BoundCall& c) {
             fx.eng().gamma(static_cast<float>(c.integer(0)));
             return Variant();
         }},
        {u"ReplaceColors",
         Method,
         {param(ParamType::Variant, u"varA"), param(ParamType::Variant, u"varB"),
          param(ParamType::Variant, u"varC")},
         [](clsQVEffects& fx, BoundCall& c) {
             const int32_t oldColour = vbs::toInt32(c[0]);
             const int32_t newColour = vbs::toInt32(c[1]);
             const int32_t tolerance = vbs::toInt32(c[2]);
             fx.eng().replaceColors(oldColour, newColour, tolerance);
             return Variant();
         }},

        // ---- Members with logic of their own ----
        {u"Colorize",
         Method,
         {param(ParamType::Long, u"cColor")},
         [](clsQVEffects& fx, BoundCall& c) {
             fx.colorize(c.longValue(0));
             return Variant();
         }},
        {u"ResizePercent",
         Method,
         {param(ParamType::Integer, u"lPercent")},
         [](clsQVEffects& fx, BoundCall& c) {
             fx.resizePercent(c.integer(0));
             return Variant();
         }},
        {u"ResizeAspect",
         Method,
         {param(ParamType::Long, u"maxWidth"), param(ParamType::Long, u"maxHeight"),
          optional(ParamType::Boolean, Variant::fromBool(false), u"bStrec")},
         [](clsQVEffects& fx, BoundCall& c) {
             fx.resizeAspect(c.longValue(0), c.longValue(1), c.boolean(2));
             return Variant();
         }},
        {u"ColorSeparation",
         Method,
         {param(ParamType::Integer, u"lType")},
         [](clsQVEffects& fx, BoundCall& c) {
             fx.colorSeparation(c.integer(0));
             return Variant();
         }},
        // Matrix inten, divr, i1 ... i9: the engine takes the kernel (nine entries and a closing 0), then
        // the divisor, then the intensity.
        {u"Matrix",
         Method,
         {param(ParamType::Integer, u"inten"), param(ParamType::Integer, u"divr"),
          param(ParamType::Integer, u"i1"), param(ParamType::Integer, u"i2"),
          param(ParamType::Integer, u"i3"), param(ParamType::Integer, u"i4"),
          param(ParamType::Integer, u"i5"), param(ParamType::Integer, u"i6"),
          param(ParamType::Integer, u"i7"), param(ParamType::Integer, u"i8"),
          param(ParamType::Integer, u"i9")},
         [](clsQVEffects& fx, BoundCall& c) {
             std::array<int16_t, 10> kernel{};
             for (size_t i = 0; i < 9; ++i)
                 kernel[i] = c.integer(2 + i);
             fx.eng().matrix(kernel, c.integer(1), c.integer(0));
             return Variant();
         }},
    };
}

} // namespace qv::effects
