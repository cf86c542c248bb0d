// The Format* number built-ins: FormatNumber, FormatCurrency and FormatPercent in the current locale.
#include "vbscript/builtinsupport.h"
#include "vbscript/locales.h"
#include "vbscript/numformat.h"

namespace vbs {

using namespace builtin;

namespace {

// FormatNumber(expression[, digits[, leadingDigit[, parentheses[, group]]]]) in the current locale.
NumberFormat formatArgs(Args a) {
    NumberFormat f;
    const int32_t digits = longArg(a, 1, -1);
    if (digits < -1 || digits > 255) invalidCall();
    if (digits >= 0) f.digits = digits;
    f.leadingDigit = tristateArg(a, 2, true);
    f.parentheses = tristateArg(a, 3, false);
    f.groupDigits = tristateArg(a, 4, true);
    return f;
}

double formatValue(Args a) {
    if (a[0].isNull()) throwError(ERR_TYPE_MISMATCH);
    return toDouble(a[0]);
}

Variant fnFormatNumber(CallContext&, Args a) {
    const NumberFormat f = formatArgs(a);
    return Variant::fromString(formatNumberText(formatValue(a), f));
}

Variant fnFormatPercent(CallContext&, Args a) {
    const NumberFormat f = formatArgs(a);
    return Variant::fromString(formatPercentText(formatValue(a), f));
}

// The locale decides whether negative amounts go in parentheses (en-US: yes) unless told otherwise.
Variant fnFormatCurrency(CallContext&, Args a) {
    NumberFormat f = formatArgs(a);
    f.parentheses = tristateArg(a, 3, currentLocale().negativeCurrencyInParentheses);
    return Variant::fromString(formatCurrencyText(formatValue(a), f));
}

const BuiltinFunction kTable[] = {
    {"FormatNumber", fnFormatNumber, 1, 5},
    {"FormatCurrency", fnFormatCurrency, 1, 5},
    {"FormatPercent", fnFormatPercent, 1, 5},
};

} // namespace

const std::span<const BuiltinFunction> kFormatFunctions(kTable);

} // namespace vbs
