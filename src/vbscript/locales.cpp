// The supported locales: en-US, de-DE, fr-FR, ja-JP, en-GB, es-ES, it-IT, nl-NL.
#include "locales.h"

namespace vbs {

namespace {

const LocaleInfo kLocales[] = {
    {1033, u"en-us", u'.', u',', LocaleInfo::MonthDayYear, u'/', false, true, false, u"$", u"", true},
    {1031, u"de-de", u',', u'.', LocaleInfo::DayMonthYear, u'.', true, false, true, u"", u" \u20AC", false},
    {1036, u"fr-fr", u',', u'\u00A0', LocaleInfo::DayMonthYear, u'/', true, false, true, u"", u" \u20AC",
     false},
    {1041, u"ja-jp", u'.', u',', LocaleInfo::YearMonthDay, u'/', true, false, false, u"\u00A5", u"", false},
    {2057, u"en-gb", u'.', u',', LocaleInfo::DayMonthYear, u'/', true, false, true, u"\u00A3", u"", false},
    {3082, u"es-es", u',', u'.', LocaleInfo::DayMonthYear, u'/', true, false, false, u"", u" \u20AC", false},
    {1040, u"it-it", u',', u'.', LocaleInfo::DayMonthYear, u'/', true, false, true, u"", u" \u20AC", false},
    {1043, u"nl-nl", u',', u'.', LocaleInfo::DayMonthYear, u'-', false, false, false, u"\u20AC ", u"", false},
};

// Language names SetLocale also accepts.
struct Alias {
    const char16_t* name;
    int32_t lcid;
};
const Alias kAliases[] = {{u"english", 1033}, {u"en", 1033},      {u"german", 1031},   {u"de", 1031},
                          {u"french", 1036},  {u"fr", 1036},      {u"japanese", 1041}, {u"ja", 1041},
                          {u"spanish", 3082}, {u"italian", 1040}, {u"dutch", 1043}};

thread_local const LocaleInfo* t_current = &kLocales[0];

} // namespace

const LocaleInfo& currentLocale() {
    return *t_current;
}

const LocaleInfo* findLocale(int32_t lcid) {
    if (lcid == 0) return &kLocales[0];
    for (const LocaleInfo& l : kLocales)
        if (l.lcid == lcid) return &l;
    return nullptr;
}

const LocaleInfo* findLocale(std::u16string_view name) {
    String folded = foldCase(String(name));
    for (char16_t& c : folded)
        if (c == u'_') c = u'-';
    for (const LocaleInfo& l : kLocales)
        if (folded == l.name) return &l;
    for (const Alias& a : kAliases)
        if (folded == a.name) return findLocale(a.lcid);
    return nullptr;
}

void setCurrentLocale(const LocaleInfo& locale) {
    t_current = &locale;
}

} // namespace vbs
