// The language's named constants: strings, compare and date modes, tristates, MsgBox values,
// VarType values and colours.
#include "vbscript/builtinsupport.h"

#include <vector>

namespace vbs {

namespace {

// Small constants are Integers and the colours and vbObjectError Longs, as TypeName reports them.
BuiltinConstant integer(const char* name, int16_t v) {
    return {name, Variant::fromInt16(v)};
}
BuiltinConstant longValue(const char* name, int32_t v) {
    return {name, Variant::fromInt32(v)};
}
BuiltinConstant text(const char* name, String v) {
    return {name, Variant::fromString(std::move(v))};
}

std::vector<BuiltinConstant> buildConstants() {
    return {
        text("vbCr", u"\r"),
        text("vbLf", u"\n"),
        text("vbCrLf", u"\r\n"),
        text("vbNewLine", u"\r\n"),
        text("vbNullChar", String(1, u'\0')),
        text("vbNullString", String()),
        text("vbTab", u"\t"),
        text("vbFormFeed", u"\f"),
        text("vbVerticalTab", u"\v"),
        longValue("vbObjectError", static_cast<int32_t>(0x80040000u)),

        integer("vbBinaryCompare", 0),
        integer("vbTextCompare", 1),
        integer("vbDatabaseCompare", 2),

        integer("vbUseSystemDayOfWeek", 0),
        integer("vbSunday", 1),
        integer("vbMonday", 2),
        integer("vbTuesday", 3),
        integer("vbWednesday", 4),
        integer("vbThursday", 5),
        integer("vbFriday", 6),
        integer("vbSaturday", 7),
        integer("vbUseSystem", 0),
        integer("vbFirstJan1", 1),
        integer("vbFirstFourDays", 2),
        integer("vbFirstFullWeek", 3),

        integer("vbGeneralDate", 0),
        integer("vbLongDate", 1),
        integer("vbShortDate", 2),
        integer("vbLongTime", 3),
        integer("vbShortTime", 4),

        integer("vbUseDefault", -2),
        integer("vbTrue", -1),
        integer("vbFalse", 0),

        integer("vbOKOnly", 0),
        integer("vbOKCancel", 1),
        integer("vbAbortRetryIgnore", 2),
        integer("vbYesNoCancel", 3),
        integer("vbYesNo", 4),
        integer("vbRetryCancel", 5),
        integer("vbCritical", 16),
        integer("vbQuestion", 32),
        integer("vbExclamation", 48),
        integer("vbInformation", 64),
        integer("vbDefaultButton1", 0),
        integer("vbDefaultButton2", 256),
        integer("vbDefaultButton3", 512),
        integer("vbDefaultButton4", 768),
        integer("vbApplicationModal", 0),
        integer("vbSystemModal", 4096),
        longValue("vbMsgBoxHelpButton", 16384),
        longValue("vbMsgBoxSetForeground", 65536),
        longValue("vbMsgBoxRight", 524288),
        longValue("vbMsgBoxRtlReading", 1048576),
        integer("vbOK", 1),
        integer("vbCancel", 2),
        integer("vbAbort", 3),
        integer("vbRetry", 4),
        integer("vbIgnore", 5),
        integer("vbYes", 6),
        integer("vbNo", 7),

        integer("vbEmpty", 0),
        integer("vbNull", 1),
        integer("vbInteger", 2),
        integer("vbLong", 3),
        integer("vbSingle", 4),
        integer("vbDouble", 5),
        integer("vbCurrency", 6),
        integer("vbDate", 7),
        integer("vbString", 8),
        integer("vbObject", 9),
        integer("vbError", 10),
        integer("vbBoolean", 11),
        integer("vbVariant", 12),
        integer("vbDataObject", 13),
        integer("vbDecimal", 14),
        integer("vbByte", 17),
        integer("vbArray", 8192),

        longValue("vbBlack", 0x000000),
        longValue("vbRed", 0x0000FF),
        longValue("vbGreen", 0x00FF00),
        longValue("vbYellow", 0x00FFFF),
        longValue("vbBlue", 0xFF0000),
        longValue("vbMagenta", 0xFF00FF),
        longValue("vbCyan", 0xFFFF00),
        longValue("vbWhite", 0xFFFFFF),
    };
}

} // namespace

std::span<const BuiltinConstant> constantTable() {
    static const std::vector<BuiltinConstant> table = buildConstants();
    return table;
}

} // namespace vbs
