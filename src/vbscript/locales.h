// The locales SetLocale can select, with what number and date text needs of each: separators,
// date order, clock and currency. The current one belongs to the running engine's thread.
#pragma once

#include "unicode.h"

#include <cstdint>

namespace vbs {

struct LocaleInfo {
    int32_t lcid;
    const char16_t* name; // "en-us"
    char16_t decimal;
    char16_t group;
    enum DateOrder : uint8_t { MonthDayYear, DayMonthYear, YearMonthDay } order;
    char16_t dateSeparator;
    bool padDayMonth;      // "05.03.2026" rather than "5/3/2026"
    bool twelveHour;       // "1:05:03 PM" rather than "13:05:03"
    bool padHour;          // "09:05:03" rather than "9:05:03"
    const char16_t* currencyBefore; // "$" before the number, or ""
    const char16_t* currencyAfter;  // " €" after it, or ""
    bool negativeCurrencyInParentheses;
};

// en-US (1033) unless SetLocale chose another on this thread.
const LocaleInfo& currentLocale();
// The locale for an id (0 = the default, en-US) or a name ("de-de", "German"); nullptr if unknown.
const LocaleInfo* findLocale(int32_t lcid);
const LocaleInfo* findLocale(std::u16string_view name);
void setCurrentLocale(const LocaleInfo& locale);

} // namespace vbs
