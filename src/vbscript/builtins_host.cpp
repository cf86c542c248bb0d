// Built-ins that reach the host and the environment: engine version, MsgBox and InputBox through the
// host's callbacks, GetLocale/SetLocale, and LoadPicture and GetObject, which no host here provides.
#include "vbscript/builtinsupport.h"
#include "vbscript/engine.h"
#include "vbscript/interp.h"
#include "vbscript/locales.h"

namespace vbs {

using namespace builtin;

namespace {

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
    const LocaleInfo* next = !a.has(0)                                  ? findLocale(0)
                             : a[0].isString() && !isNumericValue(a[0]) ? findLocale(a[0].stringValue())
                                                                        : findLocale(toInt32(a[0]));
    if (!next) invalidCall();
    setCurrentLocale(*next);
    ctx.engine.impl().localeId = next->lcid;
    return Variant::fromInt32(previous);
}

Variant fnLoadPicture(CallContext&, Args) {
    throwUnavailable(u"LoadPicture");
}

// No running objects or monikers (files, "winmgmts:") exist to attach to on this platform.
Variant fnGetObject(CallContext&, Args) {
    throwError(ERR_CANT_CREATE);
}

const BuiltinFunction kTable[] = {
    {"ScriptEngine", fnScriptEngine, 0, 0},
    {"ScriptEngineMajorVersion", fnMajor, 0, 0},
    {"ScriptEngineMinorVersion", fnMinor, 0, 0},
    {"ScriptEngineBuildVersion", fnBuild, 0, 0},
    {"MsgBox", fnMsgBox, 1, 5},
    {"InputBox", fnInputBox, 1, 7},
    {"GetLocale", fnGetLocale, 0, 0},
    {"SetLocale", fnSetLocale, 0, 1},
    {"LoadPicture", fnLoadPicture, 1, 1},
    {"GetObject", fnGetObject, 0, 2},
};

} // namespace

const std::span<const BuiltinFunction> kHostFunctions(kTable);

} // namespace vbs
