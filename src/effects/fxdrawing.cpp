// Drawing and text members of FX: shapes, drawing attributes, the text font, the processing area and
// window capture. Every attribute lives in the engine and holds until it is set again.
#include "effects/fxmembers.h"

namespace qv::effects {

using imaging::DrawAttributes;
using imaging::setField;

namespace {

// The shapes' parameters: intA, intB, ... then the optional varoA, varoB, ...
std::vector<vbs::Param> integersThenOptionals(size_t count, size_t optionals) {
    static const char16_t* const names[] = {u"varoA", u"varoB", u"varoC", u"varoD", u"varoE",
                                            u"varoF", u"varoG", u"varoH", u"varoI"};
    std::vector<vbs::Param> params = detail::integerParams(count);
    for (size_t i = 0; i < optionals; ++i)
        params.push_back(optional(ParamType::Variant, Variant::missing(), names[i]));
    return params;
}

// The shapes with six Integers and a colour.
template <auto Fn> clsQVEffects::Member sixAndColour(const char16_t* name) {
    return {name, Method, integersThenOptionals(6, 1), [](clsQVEffects& fx, BoundCall& c) {
                const std::optional<int32_t> colour = optionalLong(c, 6);
                (fx.eng().*Fn)(c.integer(0), c.integer(1), c.integer(2), c.integer(3), c.integer(4),
                               c.integer(5), colour);
                return Variant();
            }};
}

// The attribute methods, each writing one field of the drawing attributes.
template <auto Field> clsQVEffects::Member attribute(const char16_t* name) {
    return {name, Method, {param(ParamType::Integer, u"intA")}, [](clsQVEffects& fx, BoundCall& c) {
                setField<Field>(fx.eng(), c.integer(0));
                return Variant();
            }};
}

} // namespace

std::vector<clsQVEffects::Member> clsQVEffects::drawingMembers() {
    return {
        {u"DrawText",
         Method,
         {param(ParamType::Integer, u"intA"), param(ParamType::Integer, u"intB"),
          param(ParamType::String, u"strA"), optional(ParamType::Variant, Variant::missing(), u"varoA")},
         [](clsQVEffects& fx, BoundCall& c) {
             const std::optional<int32_t> colour = optionalLong(c, 3);
             fx.eng().drawText(c.integer(0), c.integer(1), vbs::toUtf8(c.string(2)), colour);
             return Variant();
         }},
        {u"DrawLine", Method, integersThenOptionals(4, 3),
         [](clsQVEffects& fx, BoundCall& c) {
             const std::optional<int32_t> colour = optionalLong(c, 4);
             const std::optional<bool> box = optionalBoolean(c, 5);
             const std::optional<bool> fill = optionalBoolean(c, 6);
             fx.eng().drawLine(c.integer(0), c.integer(1), c.integer(2), c.integer(3), colour, box, fill);
             return Variant();
         }},
        {u"DrawCircle", Method, integersThenOptionals(3, 2),
         [](clsQVEffects& fx, BoundCall& c) {
             const std::optional<int32_t> colour = optionalLong(c, 3);
             const std::optional<double> aspect = optionalDouble(c, 4);
             fx.eng().drawCircle(c.integer(0), c.integer(1), c.integer(2), colour, aspect);
             return Variant();
         }},
        sixAndColour<&ImagingEngine::drawArc>(u"DrawArc"),
        sixAndColour<&ImagingEngine::drawPie>(u"DrawPie"),
        sixAndColour<&ImagingEngine::drawRoundRect>(u"DrawRoundRect"),
        {u"DrawCurve", Method, integersThenOptionals(8, 1),
         [](clsQVEffects& fx, BoundCall& c) {
             const std::optional<int32_t> colour = optionalLong(c, 8);
             fx.eng().drawCurve(c.integer(0), c.integer(1), c.integer(2), c.integer(3), c.integer(4),
                                c.integer(5), c.integer(6), c.integer(7), colour);
             return Variant();
         }},
        // Two points given, four more optional (in pairs), then the colour.
        {u"DrawPolygon", Method, integersThenOptionals(4, 9),
         [](clsQVEffects& fx, BoundCall& c) {
             std::array<std::optional<int>, 8> more;
             for (size_t i = 0; i < more.size(); ++i)
                 more[i] = optionalInteger(c, 4 + i);
             const std::optional<int32_t> colour = optionalLong(c, 12);
             fx.eng().drawPolygon(c.integer(0), c.integer(1), c.integer(2), c.integer(3), more[0], more[1],
                                  more[2], more[3], more[4], more[5], more[6], more[7], colour);
             return Variant();
         }},

        // ---- Attributes: methods that write one engine property each ----
        attribute<&DrawAttributes::mode>(u"DrawMode"),
        attribute<&DrawAttributes::style>(u"DrawStyle"),
        attribute<&DrawAttributes::width>(u"DrawWidth"),
        attribute<&DrawAttributes::fillStyle>(u"DrawFillStyle"),
        {u"DrawFillColor",
         Method,
         {param(ParamType::Variant, u"varA")},
         [](clsQVEffects& fx, BoundCall& c) {
             setField<&DrawAttributes::fillColor>(fx.eng(), vbs::toInt32(c[0]));
             return Variant();
         }},

        // Font sets all six parts on every call, so a left-out argument takes its default.
        {u"Font",
         Method,
         {optional(ParamType::String, Variant::fromString(u"Arial"), u"strName"),
          optional(ParamType::Long, Variant::fromInt32(12), u"lSize"),
          optional(ParamType::Boolean, Variant::fromBool(false), u"bItl"),
          optional(ParamType::Boolean, Variant::fromBool(false), u"bBol"),
          optional(ParamType::Boolean, Variant::fromBool(false), u"bUnder"),
          optional(ParamType::Boolean, Variant::fromBool(false), u"bStri")},
         [](clsQVEffects& fx, BoundCall& c) {
             imaging::TextFont font;
             font.name = vbs::toUtf8(c.string(0));
             font.size = c.longValue(1);
             font.italic = c.boolean(2);
             font.bold = c.boolean(3);
             font.underline = c.boolean(4);
             font.strikethrough = c.boolean(5);
             fx.eng().setFont(font);
             return Variant();
         }},

        {u"Area",
         Method,
         {param(ParamType::Boolean, u"bolA"), optional(ParamType::Variant, Variant::missing(), u"varoA"),
          optional(ParamType::Variant, Variant::missing(), u"varoB"),
          optional(ParamType::Variant, Variant::missing(), u"varoC"),
          optional(ParamType::Variant, Variant::missing(), u"varoD")},
         [](clsQVEffects& fx, BoundCall& c) {
             // A value left out keeps the one set before.
             imaging::ProcessingArea area = fx.eng().processingArea();
             area.on = c.boolean(0);
             area.x = optionalLong(c, 1).value_or(area.x);
             area.y = optionalLong(c, 2).value_or(area.y);
             area.width = optionalLong(c, 3).value_or(area.width);
             area.height = optionalLong(c, 4).value_or(area.height);
             fx.eng().setProcessingArea(area);
             return Variant();
         }},
        {u"CaptureWindow",
         Method,
         {param(ParamType::Long, u"lngA")},
         [](clsQVEffects& fx, BoundCall& c) {
             fx.eng().captureWindow(c.longValue(0));
             return Variant();
         }},
    };
}

} // namespace qv::effects
