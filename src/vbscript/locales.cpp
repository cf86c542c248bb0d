// The supported locales (en-US, de-DE, fr-FR, ja-JP, en-GB, es-ES, it-IT, nl-NL) with their calendar names.
#include "vbscript/locales.h"

namespace vbs {

namespace {

const CalendarNames kEnglish = {
    {u"January", u"February", u"March", u"April", u"May", u"June", u"July", u"August", u"September",
     u"October", u"November", u"December"},
    {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"},
    {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"},
    {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"}};
const CalendarNames kGerman = {
    {u"Januar", u"Februar", u"M\u00e4rz", u"April", u"Mai", u"Juni", u"Juli", u"August", u"September",
     u"Oktober", u"November", u"Dezember"},
    {u"Jan", u"Feb", u"Mrz", u"Apr", u"Mai", u"Jun", u"Jul", u"Aug", u"Sep", u"Okt", u"Nov", u"Dez"},
    {u"Sonntag", u"Montag", u"Dienstag", u"Mittwoch", u"Donnerstag", u"Freitag", u"Samstag"},
    {u"So", u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa"}};
const CalendarNames kFrench = {
    {u"janvier", u"f\u00e9vrier", u"mars", u"avril", u"mai", u"juin", u"juillet", u"ao\u00fbt", u"septembre",
     u"octobre", u"novembre", u"d\u00e9cembre"},
    {u"janv.", u"f\u00e9vr.", u"mars", u"avr.", u"mai", u"juin", u"juil.", u"ao\u00fbt", u"sept.", u"oct.",
     u"nov.", u"d\u00e9c."},
    {u"dimanche", u"lundi", u"mardi", u"mercredi", u"jeudi", u"vendredi", u"samedi"},
    {u"dim.", u"lun.", u"mar.", u"mer.", u"jeu.", u"ven.", u"sam."}};
const CalendarNames kJapanese = {
    {u"1\u6708", u"2\u6708", u"3\u6708", u"4\u6708", u"5\u6708", u"6\u6708", u"7\u6708", u"8\u6708",
     u"9\u6708", u"10\u6708", u"11\u6708", u"12\u6708"},
    {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10", u"11", u"12"},
    {u"\u65e5\u66dc\u65e5", u"\u6708\u66dc\u65e5", u"\u706b\u66dc\u65e5", u"\u6c34\u66dc\u65e5",
     u"\u6728\u66dc\u65e5", u"\u91d1\u66dc\u65e5", u"\u571f\u66dc\u65e5"},
    {u"\u65e5", u"\u6708", u"\u706b", u"\u6c34", u"\u6728", u"\u91d1", u"\u571f"}};
const CalendarNames kSpanish = {
    {u"enero", u"febrero", u"marzo", u"abril", u"mayo", u"junio", u"julio", u"agosto", u"septiembre",
     u"octubre", u"noviembre", u"diciembre"},
    {u"ene", u"feb", u"mar", u"abr", u"may", u"jun", u"jul", u"ago", u"sep", u"oct", u"nov", u"dic"},
    {u"domingo", u"lunes", u"martes", u"mi\u00e9rcoles", u"jueves", u"viernes", u"s\u00e1bado"},
    {u"dom", u"lun", u"mar", u"mi\u00e9", u"jue", u"vie", u"s\u00e1b"}};
const CalendarNames kItalian = {
    {u"gennaio", u"febbraio", u"marzo", u"aprile", u"maggio", u"giugno", u"luglio", u"agosto", u"settembre",
     u"ottobre", u"novembre", u"dicembre"},
    {u"gen", u"feb", u"mar", u"apr", u"mag", u"giu", u"lug", u"ago", u"set", u"ott", u"nov", u"dic"},
    {u"domenica", u"luned\u00ec", u"marted\u00ec", u"mercoled\u00ec", u"gioved\u00ec", u"venerd\u00ec",
     u"sabato"},
    {u"dom", u"lun", u"mar", u"mer", u"gio", u"ven", u"sab"}};
const CalendarNames kDutch = {
    {u"januari", u"februari", u"maart", u"april", u"mei", u"juni", u"juli", u"augustus", u"september",
     u"oktober", u"november", u"december"},
    {u"jan", u"feb", u"mrt", u"apr", u"mei", u"jun", u"jul", u"aug", u"sep", u"okt", u"nov", u"dec"},
    {u"zondag", u"maandag", u"dinsdag", u"woensdag", u"donderdag", u"vrijdag", u"zaterdag"},
    {u"zo", u"ma", u"di", u"wo", u"do", u"vr", u"za"}};

const LocaleInfo kLocales[] = {
    {1033, u"en-us", u'.', u',', LocaleInfo::MonthDayYear, u'/', false, true, false, u"$", u"", true,
     &kEnglish, u"dddd, MMMM d, yyyy"},
    {1031, u"de-de", u',', u'.', LocaleInfo::DayMonthYear, u'.', true, false, true, u"", u" \u20AC", false,
     &kGerman, u"dddd, d. MMMM yyyy"},
    {1036, u"fr-fr", u',', u'\u00A0', LocaleInfo::DayMonthYear, u'/', true, false, true, u"", u" \u20AC",
     false, &kFrench, u"dddd d MMMM yyyy"},
    {1041, u"ja-jp", u'.', u',', LocaleInfo::YearMonthDay, u'/', true, false, false, u"\u00A5", u"", false,
     &kJapanese, u"yyyy'\u5E74'M'\u6708'd'\u65E5'"},
    {2057, u"en-gb", u'.', u',', LocaleInfo::DayMonthYear, u'/', true, false, true, u"\u00A3", u"", false,
     &kEnglish, u"dd MMMM yyyy"},
    {3082, u"es-es", u',', u'.', LocaleInfo::DayMonthYear, u'/', true, false, false, u"", u" \u20AC", false,
     &kSpanish, u"dddd, d' de 'MMMM' de 'yyyy"},
    {1040, u"it-it", u',', u'.', LocaleInfo::DayMonthYear, u'/', true, false, true, u"", u" \u20AC", false,
     &kItalian, u"dddd d MMMM yyyy"},
    {1043, u"nl-nl", u',', u'.', LocaleInfo::DayMonthYear, u'-', false, false, false, u"\u20AC ", u"", false,
     &kDutch, u"dddd d MMMM yyyy"},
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

const LocaleInfo& englishLocale() {
    return kLocales[0];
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
