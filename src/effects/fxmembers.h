// The building blocks of FX's member table, shared by the files that implement its members:
// conversions between script values and engine values, and entries made from engine members.
#pragma once

#include "effects/clsqveffects.h"

#include <optional>
#include <type_traits>
#include <utility>

namespace qv::effects {

using imaging::ImagingEngine;
using vbs::BoundCall;
using vbs::optional;
using vbs::param;
using vbs::ParamType;
using vbs::Variant;
using enum vbs::MemberKind;

// A number or Boolean read from the engine as the Variant the binding then converts to the member's
// type (so a value that does not fit raises Overflow).
template <class T> vbs::Variant engineValue(T value) {
    static_assert(std::is_integral_v<T>);
    if constexpr (std::is_same_v<T, bool>)
        return vbs::Variant::fromBool(value);
    else if constexpr (sizeof(T) <= 4)
        return vbs::Variant::fromInt32(static_cast<int32_t>(value));
    else
        return vbs::Variant::fromDouble(static_cast<double>(value));
}

// A property value, already converted to the member's Integer, Long or Boolean type, as the engine
// setter's argument.
template <class T> T settingValue(const vbs::Variant& v) {
    static_assert(std::is_integral_v<T>);
    if constexpr (std::is_same_v<T, bool>)
        return v.boolValue();
    else if (v.type() == vbs::VT_INTEGER)
        return static_cast<T>(v.int16Value());
    else
        return static_cast<T>(v.int32Value());
}

// An optional Variant argument as the engine's optional value: nullopt when the script left it out.
std::optional<int32_t> optionalLong(const vbs::BoundCall& call, size_t index);
std::optional<int> optionalInteger(const vbs::BoundCall& call, size_t index);
std::optional<bool> optionalBoolean(const vbs::BoundCall& call, size_t index);
std::optional<double> optionalDouble(const vbs::BoundCall& call, size_t index);

// ---- Table entries made from engine members ----

namespace detail {
template <class... A, size_t... I>
void callWithIntegers(imaging::ImagingEngine& engine, void (imaging::ImagingEngine::*fn)(A...),
                      const vbs::BoundCall& call, std::index_sequence<I...>) {
    (engine.*fn)(static_cast<A>(call.integer(I))...);
}
template <class... A>
void callWithIntegers(imaging::ImagingEngine& engine, void (imaging::ImagingEngine::*fn)(A...),
                      const vbs::BoundCall& call) {
    callWithIntegers(engine, fn, call, std::index_sequence_for<A...>{});
}
template <class... A> constexpr size_t argumentCount(void (imaging::ImagingEngine::*)(A...)) {
    return sizeof...(A);
}
template <class T> T setterArgument(void (imaging::ImagingEngine::*)(T));
// The parameter names of the forwarding members: intA, intB, ...
std::vector<vbs::Param> integerParams(size_t count);
} // namespace detail

// A method that hands its Integer arguments unchanged to the engine method Fn.
template <auto Fn> vbs::Variant forwardIntegers(clsQVEffects& fx, vbs::BoundCall& call) {
    detail::callWithIntegers(fx.eng(), Fn, call);
    return vbs::Variant();
}
template <auto Fn> clsQVEffects::Member forwarding(const char16_t* name) {
    return {name, vbs::MemberKind::Method, detail::integerParams(detail::argumentCount(Fn)),
            forwardIntegers<Fn>};
}

// The read and write sides of a property kept by the engine.
template <auto Get> vbs::Variant engineGet(clsQVEffects& fx, vbs::BoundCall&) {
    return engineValue((fx.eng().*Get)());
}
template <auto Set> vbs::Variant engineLet(clsQVEffects& fx, vbs::BoundCall& call) {
    using T = decltype(detail::setterArgument(Set));
    (fx.eng().*Set)(settingValue<T>(call[call.size() - 1]));
    return vbs::Variant();
}

// The read and write sides of a property on a field of one of the engine's settings structs.
template <auto Field> vbs::Variant fieldGet(clsQVEffects& fx, vbs::BoundCall&) {
    return engineValue(imaging::field<Field>(fx.eng()));
}
template <auto Field> vbs::Variant fieldLet(clsQVEffects& fx, vbs::BoundCall& call) {
    imaging::setField<Field>(fx.eng(), settingValue<imaging::FieldType<Field>>(call[call.size() - 1]));
    return vbs::Variant();
}

} // namespace qv::effects
