// The locales SetLocale can select, with what number and date text needs of each: separators,
// date order, clock and currency. The current one belongs to the running engine's thread.
#pragma once

#include "vbscript/unicode.h"

#include <array>
#include <cstdint>

namespace vbs {

// Month names (January first) and weekday names (Sunday first), in full and abbreviated, as
// MonthName, WeekdayName and the long date write them and CDate reads them.
struct CalendarNames {
    std::array<std::u16string_view, 12> months;
    std::array<std::u16string_view, 12> shortMonths;
    std::array<std::u16string_view, 7> weekdays;
    std::array<std::u16string_view, 7> shortWeekdays;
};

struct LocaleInfo {
    int32_t lcid;
    const char16_t* name; // "en-us"
    char16_t decimal;
    char16_t group;
    enum DateOrder : uint8_t { MonthDayYear, DayMonthYear, YearMonthDay } order;
    char16_t dateSeparator;
    bool padDayMonth;               // "05.03.2026" rather than "5/3/2026"
    bool twelveHour;                // "1:05:03 PM" rather than "13:05:03"
    bool padHour;                   // "09:05:03" rather than "9:05:03"
    const char16_t* currencyBefore; // "$" before the number, or ""
    const char16_t* currencyAfter;  // " €" after it, or ""
    bool negativeCurrencyInParentheses;
    const CalendarNames* names;
    // The long date as a picture: d, dd, dddd (weekday), M, MMMM, yyyy; text in quotes as it is.
    const char16_t* longDate;
};

// en-US (1033) unless SetLocale chose another on this thread.
const LocaleInfo& currentLocale();
const LocaleInfo& englishLocale(); // en-US
// The locale for an id (0 = the default, en-US) or a name ("de-de", "German"); nullptr if unknown.
const LocaleInfo* findLocale(int32_t lcid);
const LocaleInfo* findLocale(std::u16string_view name);
void setCurrentLocale(const LocaleInfo& locale);

} // namespace vbs
