// Conversion built-ins: the C* functions, Hex, Oct, Abs, Fix, Int, Sgn and Round, keeping subtypes
// the way VBScript does (Abs(-32768) is a Long, Int of a Date is a Date).
#include "vbscript/builtinsupport.h"

#include <cmath>
#include <limits>

namespace vbs {

using namespace builtin;

namespace {

// CBool, CByte, CCur, CDate, CDbl, CInt, CLng, CSng and CStr: a conversion and the subtype it makes.
template <auto Convert, auto Make> Variant convert(CallContext&, Args a) {
    return Make(Convert(a[0]));
}

// Hex, Oct, Abs, Int, Fix and Round read an object through its default member first.

// Hex and Oct show negative numbers in two's complement: 16 bits for the Integer-sized subtypes
// (Hex(-1) is "FFFF"), 32 bits for everything else (Hex(-1.0) is "FFFFFFFF").
Variant radixText(Args a, unsigned radix) {
    const Variant v = defaultValueOf(a[0]);
    if (v.isNull()) return Variant::null();
    uint32_t bits;
    switch (v.type()) {
    case VT_EMPTY: bits = 0; break;
    case VT_INTEGER:
    case VT_BOOLEAN:
    case VT_BYTE: bits = static_cast<uint16_t>(toInt16(v)); break;
    default: bits = static_cast<uint32_t>(toInt32(v)); break;
    }
    String out;
    do {
        const unsigned d = bits % radix;
        out.insert(out.begin(), static_cast<char16_t>(d < 10 ? u'0' + d : u'A' + d - 10));
        bits /= radix;
    } while (bits);
    return Variant::fromString(std::move(out));
}
Variant fnHex(CallContext&, Args a) {
    return radixText(a, 16);
}
Variant fnOct(CallContext&, Args a) {
    return radixText(a, 8);
}

Variant fnAbs(CallContext&, Args a) {
    const Variant v = defaultValueOf(a[0]);
    switch (v.type()) {
    case VT_NULL: return v;
    case VT_EMPTY: return Variant::fromInt16(0);
    case VT_INTEGER:
        if (v.int16Value() == std::numeric_limits<int16_t>::min()) return Variant::fromInt32(32768);
        return Variant::fromInt16(static_cast<int16_t>(std::abs(v.int16Value())));
    case VT_BOOLEAN: return Variant::fromInt16(v.boolValue() ? 1 : 0);
    case VT_BYTE: return v;
    case VT_LONG:
        if (v.int32Value() == std::numeric_limits<int32_t>::min()) return Variant::fromDouble(2147483648.0);
        return Variant::fromInt32(std::abs(v.int32Value()));
    case VT_SINGLE: return Variant::fromSingle(std::fabs(v.singleValue()));
    case VT_CURRENCY:
        if (v.currencyValue() == std::numeric_limits<int64_t>::min()) throwError(ERR_OVERFLOW);
        return Variant::fromCurrency(std::abs(v.currencyValue()));
    case VT_DATE: return Variant::fromDate(std::fabs(v.dateValue()));
    default: return Variant::fromDouble(std::fabs(toDouble(v)));
    }
}

// Int rounds down, Fix toward zero; integer subtypes pass through unchanged.
Variant integerPart(Args a, bool towardZero) {
    const Variant v = defaultValueOf(a[0]);
    auto cut = [&](double d) { return towardZero ? std::trunc(d) : std::floor(d); };
    switch (v.type()) {
    case VT_NULL: return v;
    case VT_EMPTY: return Variant::fromInt16(0);
    case VT_INTEGER:
    case VT_LONG:
    case VT_BYTE: return v;
    case VT_BOOLEAN: return Variant::fromInt16(v.boolValue() ? -1 : 0);
    case VT_SINGLE: return Variant::fromSingle(static_cast<float>(cut(v.singleValue())));
    case VT_CURRENCY: {
        const int64_t c = v.currencyValue();
        int64_t whole = c / 10000;
        if (!towardZero && c % 10000 < 0) --whole;
        return Variant::fromCurrency(whole * 10000);
    }
    case VT_DATE: return Variant::fromDate(cut(v.dateValue()));
    default: return Variant::fromDouble(cut(toDouble(v)));
    }
}
Variant fnInt(CallContext&, Args a) {
    return integerPart(a, false);
}
Variant fnFix(CallContext&, Args a) {
    return integerPart(a, true);
}

Variant fnSgn(CallContext&, Args a) {
    const double d = toDouble(a[0]); // Null is "Invalid use of Null" here, unlike Abs and Int
    return Variant::fromInt16(static_cast<int16_t>(d > 0 ? 1 : (d < 0 ? -1 : 0)));
}

// Banker's rounding at `digits` decimals. The value is scaled and rounded as binary, as the
// language does: Round(2.5) is 2, Round(0.125, 2) is 0.12.
double roundTo(double d, int32_t digits) {
    if (digits == 0) return roundHalfEven(d);
    const double scale = std::pow(10.0, digits);
    const double scaled = d * scale;
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 4503599627370496.0) return d; // no fraction left
    return roundHalfEven(scaled) / scale;
}

Variant fnRound(CallContext&, Args a) {
    const int32_t digits = longArg(a, 1, 0);
    if (digits < 0) invalidCall();
    const Variant v = defaultValueOf(a[0]);
    switch (v.type()) {
    case VT_NULL: return v;
    case VT_EMPTY: return Variant::fromInt16(0);
    case VT_INTEGER:
    case VT_LONG:
    case VT_BYTE: return v;
    case VT_BOOLEAN: return v; // a whole value already, and it keeps its type
    case VT_SINGLE: return Variant::fromSingle(static_cast<float>(roundTo(v.singleValue(), digits)));
    case VT_CURRENCY: {
        if (digits >= 4) return v;
        const int64_t unit = digits == 0 ? 10000 : (digits == 1 ? 1000 : (digits == 2 ? 100 : 10));
        const int64_t c = v.currencyValue();
        int64_t q = c / unit, r = c % unit;
        const int64_t twice = 2 * (r < 0 ? -r : r);
        if (twice > unit || (twice == unit && q % 2 != 0)) q += c < 0 ? -1 : 1;
        return Variant::fromCurrency(q * unit);
    }
    default: return Variant::fromDouble(roundTo(toDouble(v), digits));
    }
}

Variant fnIsNumeric(CallContext&, Args a) {
    return Variant::fromBool(isNumericValue(a[0]));
}

const BuiltinFunction kTable[] = {
    {"IsNumeric", fnIsNumeric, 1, 1},
    {"CBool", convert<toBool, Variant::fromBool>, 1, 1},
    {"CByte", convert<toByte, Variant::fromByte>, 1, 1},
    {"CCur", convert<toCurrency, Variant::fromCurrency>, 1, 1},
    {"CDate", convert<toDate, Variant::fromDate>, 1, 1},
    {"CDbl", convert<toDouble, Variant::fromDouble>, 1, 1},
    {"CInt", convert<toInt16, Variant::fromInt16>, 1, 1},
    {"CLng", convert<toInt32, Variant::fromInt32>, 1, 1},
    {"CSng", convert<toSingle, Variant::fromSingle>, 1, 1},
    {"CStr", convert<toStringValue, Variant::fromString>, 1, 1},
    {"Hex", fnHex, 1, 1},
    {"Oct", fnOct, 1, 1},
    {"Abs", fnAbs, 1, 1},
    {"Int", fnInt, 1, 1},
    {"Fix", fnFix, 1, 1},
    {"Sgn", fnSgn, 1, 1},
    {"Round", fnRound, 1, 2},
};

} // namespace

const std::span<const BuiltinFunction> kConversionFunctions(kTable);

} // namespace vbs
