// Type tests, engine information, RGB, the Format* number functions, MsgBox/InputBox through the
// host's callbacks, locale and LoadPicture.
#include "vbscript/builtinsupport.h"
#include "vbscript/engine.h"
#include "vbscript/interp.h"
#include "vbscript/locales.h"
#include "vbscript/numformat.h"

namespace vbs {

using namespace builtin;

namespace {

Variant fnIsEmpty(CallContext&, Args a) {
    return Variant::fromBool(a[0].isEmpty());
}
Variant fnIsNull(CallContext&, Args a) {
    return Variant::fromBool(a[0].isNull());
}
Variant fnIsNumeric(CallContext&, Args a) {
    return Variant::fromBool(isNumericValue(a[0]));
}
Variant fnIsObject(CallContext&, Args a) {
    return Variant::fromBool(a[0].isObject());
}

Variant fnScriptEngine(CallContext&, Args) {
    return Variant::fromString(u"VBScript");
}
Variant fnMajor(CallContext&, Args) {
    return Variant::fromInt32(5);
}
Variant fnMinor(CallContext&, Args) {
    return Variant::fromInt32(8);
}
Variant fnBuild(CallContext&, Args) {
    return Variant::fromInt32(16384);
}

// Each component is rounded; above 255 counts as 255, below 0 is an invalid argument.
Variant fnRGB(CallContext&, Args a) {
    int32_t c[3];
    for (size_t i = 0; i < 3; ++i) {
        c[i] = toInt32(a[i]);
        if (c[i] < 0) invalidCall();
        if (c[i] > 255) c[i] = 255;
    }
    return Variant::fromInt32(c[0] + c[1] * 256 + c[2] * 65536);
}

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

Variant fnMsgBox(CallContext& ctx, Args a) {
    const String prompt = toStringValue(a[0]);
    const int32_t buttons = longArg(a, 1, 0);
    const String title = a.has(2) ? toStringValue(a[2]) : String();
    return Variant::fromInt16(static_cast<int16_t>(ctx.engine.msgBox(prompt, buttons, title)));
}

Variant fnInputBox(CallContext& ctx, Args a) {
    const String prompt = toStringValue(a[0]);
    const String title = a.has(1) ? toStringValue(a[1]) : String();
    const String initial = a.has(2) ? toStringValue(a[2]) : String();
    return Variant::fromString(ctx.engine.inputBox(prompt, title, initial));
}

// SetLocale takes a locale id or name (0 or no argument: the default, en-US) and returns the
// previous id; a locale this engine does not know is an invalid argument.
Variant fnGetLocale(CallContext&, Args) {
    return Variant::fromInt32(currentLocale().lcid);
}
Variant fnSetLocale(CallContext& ctx, Args a) {
    if (a.has(0) && a[0].isNull()) throwError(ERR_INVALID_NULL);
    const int32_t previous = currentLocale().lcid;
    const LocaleInfo* next = !a.has(0) ? findLocale(0)
                             : a[0].isString() && !isNumericValue(a[0]) ? findLocale(a[0].stringValue())
                                                                      : findLocale(toInt32(a[0]));
    if (!next) invalidCall();
    setCurrentLocale(*next);
    ctx.engine.impl().localeId = next->lcid;
    return Variant::fromInt32(previous);
}

Variant fnLoadPicture(CallContext&, Args) {
    throw ScriptError(ERR_INVALID_CALL,
                      u"Invalid procedure call or argument: LoadPicture is not available in this host");
}

// No running objects or monikers (files, "winmgmts:") exist to attach to on this platform.
Variant fnGetObject(CallContext&, Args) {
    throwError(ERR_CANT_CREATE);
}

const BuiltinFunction kTable[] = {
    {"IsEmpty", fnIsEmpty, 1, 1},
    {"IsNull", fnIsNull, 1, 1},
    {"IsNumeric", fnIsNumeric, 1, 1},
    {"IsObject", fnIsObject, 1, 1},
    {"ScriptEngine", fnScriptEngine, 0, 0},
    {"ScriptEngineMajorVersion", fnMajor, 0, 0},
    {"ScriptEngineMinorVersion", fnMinor, 0, 0},
    {"ScriptEngineBuildVersion", fnBuild, 0, 0},
    {"RGB", fnRGB, 3, 3},
    {"FormatNumber", fnFormatNumber, 1, 5},
    {"FormatCurrency", fnFormatCurrency, 1, 5},
    {"FormatPercent", fnFormatPercent, 1, 5},
    {"MsgBox", fnMsgBox, 1, 5},
    {"InputBox", fnInputBox, 1, 7},
    {"GetLocale", fnGetLocale, 0, 0},
    {"SetLocale", fnSetLocale, 0, 1},
    {"LoadPicture", fnLoadPicture, 1, 1},
    {"GetObject", fnGetObject, 0, 2},
};

} // namespace

const std::span<const BuiltinFunction> kInfoFunctions(kTable);

} // namespace vbs
