// Operator semantics: result subtypes follow the narrowest type that holds the result, widening on
// overflow (Byte -> Integer -> Long -> Double), as VBScript does.
#include "vbscript/operators.h"

#include "vbscript/errors.h"

#include <cmath>
#include <limits>

namespace vbs {

namespace {

enum class Kind { Byte, Integer, Long, Single, Double, Currency, Date };

Kind kindOf(const Variant& n) {
    switch (n.type()) {
    case VT_BYTE: return Kind::Byte;
    case VT_INTEGER:
    case VT_BOOLEAN: return Kind::Integer;
    case VT_LONG: return Kind::Long;
    case VT_SINGLE: return Kind::Single;
    case VT_CURRENCY: return Kind::Currency;
    case VT_DATE: return Kind::Date;
    default: return Kind::Double;
    }
}

Kind resultKind(Kind a, Kind b) {
    if (a == Kind::Date || b == Kind::Date) return Kind::Date;
    if (a == Kind::Currency || b == Kind::Currency) {
        Kind other = a == Kind::Currency ? b : a;
        return (other == Kind::Single || other == Kind::Double) ? Kind::Double : Kind::Currency;
    }
    if (a == Kind::Double || b == Kind::Double) return Kind::Double;
    if (a == Kind::Single || b == Kind::Single) {
        Kind other = a == Kind::Single ? b : a;
        return other == Kind::Long ? Kind::Double : Kind::Single;
    }
    return a > b ? a : b;
}

int64_t intOf(const Variant& n) {
    switch (n.type()) {
    case VT_BYTE: return n.byteValue();
    case VT_INTEGER: return n.int16Value();
    case VT_BOOLEAN: return n.boolValue() ? -1 : 0;
    case VT_LONG: return n.int32Value();
    default: return static_cast<int64_t>(toDouble(n));
    }
}

// An integer result in the narrowest type from `k` upward that holds it.
Variant fitInteger(int64_t r, Kind k) {
    if (k == Kind::Byte && r >= 0 && r <= 255) return Variant::fromByte(static_cast<uint8_t>(r));
    if (k <= Kind::Integer && r >= -32768 && r <= 32767) return Variant::fromInt16(static_cast<int16_t>(r));
    if (r >= INT32_MIN && r <= INT32_MAX) return Variant::fromInt32(static_cast<int32_t>(r));
    return Variant::fromDouble(static_cast<double>(r));
}

Variant checkedDouble(double d) {
    if (std::isinf(d)) throwError(ERR_OVERFLOW);
    return Variant::fromDouble(d);
}

Variant checkedCurrency(long double scaled) {
    if (!(scaled >= -9.2233720368547758e18L && scaled < 9.2233720368547758e18L)) throwError(ERR_OVERFLOW);
    return Variant::fromCurrency(static_cast<int64_t>(std::nearbyintl(scaled)));
}

enum class Arith { Add, Sub, Mul };

Variant arith(Arith op, const Variant& a0, const Variant& b0) {
    if (a0.isNull() || b0.isNull()) return Variant::null();
    Variant a = toNumeric(a0), b = toNumeric(b0);
    Kind k = resultKind(kindOf(a), kindOf(b));
    switch (k) {
    case Kind::Byte:
    case Kind::Integer:
    case Kind::Long: {
        int64_t x = intOf(a), y = intOf(b);
        int64_t r = op == Arith::Add ? x + y : op == Arith::Sub ? x - y : x * y;
        return fitInteger(r, k);
    }
    case Kind::Single: {
        double r = op == Arith::Add   ? double(toSingle(a)) + toSingle(b)
                   : op == Arith::Sub ? double(toSingle(a)) - toSingle(b)
                                      : double(toSingle(a)) * toSingle(b);
        if (std::fabs(r) > std::numeric_limits<float>::max()) return checkedDouble(r);
        return Variant::fromSingle(static_cast<float>(r));
    }
    case Kind::Currency: {
        long double x = static_cast<long double>(toCurrency(a)), y = static_cast<long double>(toCurrency(b));
        return checkedCurrency(op == Arith::Add ? x + y : op == Arith::Sub ? x - y : x * y / 10000.0L);
    }
    case Kind::Date: {
        double x = toDouble(a), y = toDouble(b);
        if (op == Arith::Sub && a.type() == VT_DATE && b.type() == VT_DATE) return checkedDouble(x - y);
        if (op == Arith::Mul) return checkedDouble(x * y);
        double r = op == Arith::Add ? x + y : x - y;
        if (!(r >= -657434.0 && r < 2958466.0)) throwError(ERR_OVERFLOW);
        return Variant::fromDate(r);
    }
    case Kind::Double: break;
    }
    double x = toDouble(a), y = toDouble(b);
    return checkedDouble(op == Arith::Add ? x + y : op == Arith::Sub ? x - y : x * y);
}

// Operands of \ Mod And Or...: rounded to whole numbers; the result kind is Byte, Integer or Long.
Kind integerKind(const Variant& a, const Variant& b) {
    auto rank = [](const Variant& v) {
        switch (v.type()) {
        case VT_BYTE: return 0;
        case VT_INTEGER:
        case VT_BOOLEAN:
        case VT_EMPTY: return 1;
        default: return 2;
        }
    };
    int r = std::max(rank(a), rank(b));
    return r == 0 ? Kind::Byte : r == 1 ? Kind::Integer : Kind::Long;
}

Variant makeInteger(int64_t r, Kind k) {
    if (k == Kind::Byte) return Variant::fromByte(static_cast<uint8_t>(r));
    if (k == Kind::Integer) return Variant::fromInt16(static_cast<int16_t>(r));
    return Variant::fromInt32(static_cast<int32_t>(r));
}

bool isTrueValue(const Variant& v) {
    return v.type() == VT_BOOLEAN ? v.boolValue() : toDouble(v) != 0;
}

} // namespace

Variant add(const Variant& a, const Variant& b) {
    if (a.isString() && b.isString()) return Variant::fromString(a.stringValue() + b.stringValue());
    if (a.isEmpty() && b.isString()) return b;
    if (b.isEmpty() && a.isString()) return a;
    return arith(Arith::Add, a, b);
}

Variant subtract(const Variant& a, const Variant& b) {
    return arith(Arith::Sub, a, b);
}
Variant multiply(const Variant& a, const Variant& b) {
    return arith(Arith::Mul, a, b);
}

Variant divide(const Variant& a, const Variant& b) {
    if (a.isNull() || b.isNull()) return Variant::null();
    double x = toDouble(a), y = toDouble(b);
    if (y == 0) throwError(x == 0 ? ERR_OVERFLOW : ERR_DIVISION_BY_ZERO);
    return checkedDouble(x / y);
}

// \ and Mod: both operands rounded to Long first, the result in the narrowest integer type that
// holds it, starting from the operands' own.
template <class Op> Variant integerOp(const Variant& a0, const Variant& b0, Op op) {
    if (a0.isNull() || b0.isNull()) return Variant::null();
    Variant a = toNumeric(a0), b = toNumeric(b0);
    Kind k = integerKind(a, b);
    int64_t x = toInt32(a), y = toInt32(b);
    if (y == 0) throwError(ERR_DIVISION_BY_ZERO);
    return fitInteger(op(x, y), k);
}

Variant intDivide(const Variant& a, const Variant& b) {
    return integerOp(a, b, [](int64_t x, int64_t y) { return x / y; });
}

Variant modulo(const Variant& a, const Variant& b) {
    return integerOp(a, b, [](int64_t x, int64_t y) { return x % y; });
}

Variant power(const Variant& a, const Variant& b) {
    if (a.isNull() || b.isNull()) return Variant::null();
    double x = toDouble(a), y = toDouble(b);
    if (x < 0 && y != std::floor(y)) throwError(ERR_INVALID_CALL);
    if (x == 0 && y < 0) throwError(ERR_DIVISION_BY_ZERO);
    return checkedDouble(std::pow(x, y));
}

Variant concat(const Variant& a, const Variant& b) {
    if (a.isNull() && b.isNull()) return Variant::null();
    String s = toStringLoose(a);
    if (a.hasOddBytes() || b.hasOddBytes()) {
        bool odd = a.hasOddBytes();
        appendBytes(s, odd, toStringLoose(b), b.hasOddBytes());
        if (s.size() > maxStringLength()) throwStringTooLong();
        return Variant::fromBytes(std::move(s), odd);
    }
    s += toStringLoose(b);
    if (s.size() > maxStringLength()) throwStringTooLong();
    return Variant::fromString(std::move(s));
}

void appendBytes(String& out, bool& odd, std::u16string_view s, bool sOdd) {
    if (!odd) {
        out += s;
        odd = sOdd && !s.empty();
        return;
    }
    const size_t bytes = s.size() * 2 - (sOdd && !s.empty() ? 1 : 0);
    out.reserve(out.size() + (bytes + 1) / 2);
    for (size_t i = 0; i < bytes; ++i) {
        const char16_t b = i % 2 ? char16_t(s[i / 2] >> 8) : char16_t(s[i / 2] & 0xFF);
        if (odd)
            out.back() = char16_t(out.back() | (b << 8));
        else
            out.push_back(b);
        odd = !odd;
    }
}

Variant negate(const Variant& a0) {
    if (a0.isNull()) return Variant::null();
    Variant a = toNumeric(a0);
    switch (a.type()) {
    case VT_BYTE: return fitInteger(-int64_t(a.byteValue()), Kind::Integer);
    case VT_INTEGER: return fitInteger(-int64_t(a.int16Value()), Kind::Integer);
    case VT_BOOLEAN: return Variant::fromInt16(a.boolValue() ? 1 : 0);
    case VT_LONG: return fitInteger(-int64_t(a.int32Value()), Kind::Long);
    case VT_SINGLE: return Variant::fromSingle(-a.singleValue());
    case VT_CURRENCY: return checkedCurrency(-static_cast<long double>(a.currencyValue()));
    case VT_DATE: return Variant::fromDate(-a.dateValue());
    default: return Variant::fromDouble(-toDouble(a));
    }
}

namespace {
// An operand of Not, And, Or, Xor, Eqv, Imp: Empty counts as a Long 0; a string may also be a
// Boolean's text ("True", "#FALSE#").
Variant logicalOperand(const Variant& v) {
    if (v.isEmpty()) return Variant::fromInt32(0);
    if (v.isString()) {
        double d;
        if (!parseNumber(v.stringValue(), d)) return Variant::fromBool(toBool(v));
    }
    return v.type() == VT_BOOLEAN ? v : toNumeric(v);
}

// The value with every bit set in the type of `v` (True, 255, -1).
Variant allOnes(const Variant& v) {
    switch (v.type()) {
    case VT_BOOLEAN: return Variant::fromBool(true);
    case VT_BYTE: return Variant::fromByte(255);
    case VT_INTEGER: return Variant::fromInt16(-1);
    default: return Variant::fromInt32(-1);
    }
}

bool isAllOnes(const Variant& v) {
    return v.type() == VT_BOOLEAN ? v.boolValue()
           : v.type() == VT_BYTE  ? v.byteValue() == 255
                                  : toInt32(v) == -1;
}
} // namespace

Variant logicalNot(const Variant& a0) {
    if (a0.isNull()) return Variant::null();
    Variant a = logicalOperand(a0);
    switch (a.type()) {
    case VT_BOOLEAN: return Variant::fromBool(!a.boolValue());
    case VT_BYTE: return Variant::fromByte(static_cast<uint8_t>(~a.byteValue()));
    case VT_INTEGER: return Variant::fromInt16(static_cast<int16_t>(~a.int16Value()));
    default: return Variant::fromInt32(~toInt32(a));
    }
}

Variant logical(BinaryOp op, const Variant& a1, const Variant& b1) {
    const Variant a0 = a1.isNull() ? a1 : logicalOperand(a1);
    const Variant b0 = b1.isNull() ? b1 : logicalOperand(b1);
    if (a0.isNull() || b0.isNull()) {
        const Variant& other = a0.isNull() ? b0 : a0;
        if (other.isNull()) return Variant::null();
        switch (op) {
        case BinaryOp::And:
            if (!isTrueValue(other)) return other;
            return Variant::null();
        case BinaryOp::Or:
            if (isAllOnes(other)) return other;
            return Variant::null();
        case BinaryOp::Imp:
            // Null Imp x is known when x has every bit set; x Imp Null when x is 0.
            if (a0.isNull()) return isAllOnes(b0) ? b0 : Variant::null();
            return toInt32(a0) == 0 ? allOnes(a0) : Variant::null();
        default: return Variant::null();
        }
    }
    if (a0.type() == VT_BOOLEAN && b0.type() == VT_BOOLEAN) {
        bool x = a0.boolValue(), y = b0.boolValue();
        switch (op) {
        case BinaryOp::And: return Variant::fromBool(x && y);
        case BinaryOp::Or: return Variant::fromBool(x || y);
        case BinaryOp::Xor: return Variant::fromBool(x != y);
        case BinaryOp::Eqv: return Variant::fromBool(x == y);
        default: return Variant::fromBool(!x || y);
        }
    }
    Variant a = toNumeric(a0), b = toNumeric(b0);
    Kind k = integerKind(a, b);
    int32_t x = toInt32(a), y = toInt32(b);
    int32_t r;
    switch (op) {
    case BinaryOp::And: r = x & y; break;
    case BinaryOp::Or: r = x | y; break;
    case BinaryOp::Xor: r = x ^ y; break;
    case BinaryOp::Eqv: r = ~(x ^ y); break;
    default: r = ~x | y; break;
    }
    return makeInteger(r, k);
}

int compareStrings(std::u16string_view a, std::u16string_view b, bool textCompare) {
    if (!textCompare) {
        int c = a.compare(b);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t x = foldCase(a[i]), y = foldCase(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

static int compareNumbers(double x, double y) {
    return x < y ? -1 : x > y ? 1 : 0;
}

static Variant plainValue(const Variant& v) {
    if (!v.isObject()) return v;
    if (!v.objectValue()) throwError(ERR_OBJECT_NOT_SET);
    return v.objectValue()->invoke(DISPID_VALUE, InvokeKind::PropertyGet, {});
}

int compare(const Variant& a0, const Variant& b0, bool aLiteral, bool bLiteral) {
    Variant a = plainValue(a0), b = plainValue(b0);
    if (a.isArray() || b.isArray() || a.type() == VT_ERROR || b.type() == VT_ERROR)
        throwError(ERR_TYPE_MISMATCH); // before Null: an array compares with nothing
    if (a.isNull() || b.isNull()) return 2;
    if (a.isString() && b.isString()) return compareStrings(a.stringValue(), b.stringValue());
    if (a.isEmpty() && b.isEmpty()) return 0;
    if (a.isEmpty())
        return b.isString() ? compareStrings(u"", b.stringValue()) : compareNumbers(0, toDouble(b));
    if (b.isEmpty())
        return a.isString() ? compareStrings(a.stringValue(), u"") : compareNumbers(toDouble(a), 0);
    if (a.isString() || b.isString()) {
        const Variant& s = a.isString() ? a : b;
        const Variant& n = a.isString() ? b : a;
        const bool numberLiteral = a.isString() ? bLiteral : aLiteral;
        const bool stringLiteral = a.isString() ? aLiteral : bLiteral;
        if (numberLiteral) {
            // Against a number written in the source the string must read as a number.
            double d;
            if (!parseNumber(s.stringValue(), d)) throwError(ERR_TYPE_MISMATCH);
            double nv = toDouble(n);
            return a.isString() ? compareNumbers(d, nv) : compareNumbers(nv, d);
        }
        if (stringLiteral) {
            // A string written in the source against a number (or Boolean) value: compared as text.
            String nt = toStringValue(n);
            return a.isString() ? compareStrings(s.stringValue(), nt) : compareStrings(nt, s.stringValue());
        }
        return a.isString() ? 1 : -1; // a number is always less than a string
    }
    if ((a.type() == VT_SINGLE && b.type() == VT_DOUBLE) ||
        (a.type() == VT_DOUBLE && b.type() == VT_SINGLE)) {
        // A Single against a Double compares at the Single's precision.
        return compareNumbers(static_cast<float>(toDouble(a)), static_cast<float>(toDouble(b)));
    }
    if (a.type() == VT_CURRENCY && b.type() == VT_CURRENCY) {
        int64_t x = a.currencyValue(), y = b.currencyValue();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    return compareNumbers(toDouble(a), toDouble(b));
}

Variant compareOp(BinaryOp op, const Variant& a, const Variant& b, bool aLiteral, bool bLiteral) {
    int c = compare(a, b, aLiteral, bLiteral);
    if (c == 2) return Variant::null();
    bool r;
    switch (op) {
    case BinaryOp::Eq: r = c == 0; break;
    case BinaryOp::Ne: r = c != 0; break;
    case BinaryOp::Lt: r = c < 0; break;
    case BinaryOp::Gt: r = c > 0; break;
    case BinaryOp::Le: r = c <= 0; break;
    default: r = c >= 0; break;
    }
    return Variant::fromBool(r);
}

Variant binary(BinaryOp op, const Variant& a, const Variant& b) {
    switch (op) {
    case BinaryOp::Add: return add(a, b);
    case BinaryOp::Sub: return subtract(a, b);
    case BinaryOp::Mul: return multiply(a, b);
    case BinaryOp::Div: return divide(a, b);
    case BinaryOp::IntDiv: return intDivide(a, b);
    case BinaryOp::Mod: return modulo(a, b);
    case BinaryOp::Pow: return power(a, b);
    case BinaryOp::Concat: return concat(a, b);
    case BinaryOp::Is:
        if (!a.isObject() || !b.isObject()) throwError(ERR_OBJECT_REQUIRED);
        return Variant::fromBool(a.objectValue().get() == b.objectValue().get());
    case BinaryOp::And:
    case BinaryOp::Or:
    case BinaryOp::Xor:
    case BinaryOp::Eqv:
    case BinaryOp::Imp: return logical(op, a, b);
    default: return compareOp(op, a, b, false, false);
    }
}

} // namespace vbs
