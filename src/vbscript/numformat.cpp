// en-US number formatting: decimal rounding, digit grouping and the negative forms.
#include "numformat.h"

#include "locales.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vbs {

namespace {

// The unsigned digits of |value| rounded to `decimals`, as integer and fraction digit strings.
void roundedDigits(double value, int decimals, std::string& whole, std::string& fraction) {
    whole.clear();
    fraction.assign(static_cast<size_t>(decimals), '0');
    const double a = std::fabs(value);
    if (a == 0 || !std::isfinite(a)) {
        whole = "0";
        return;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", a); // d.dddddddddddddde+XX: 15 significant digits
    std::string digits;
    digits.push_back(buf[0]);
    digits.append(buf + 2, 14);
    int exponent = std::atoi(buf + 17); // value = 0.DIGITS * 10^(exponent + 1)
    int pointPos = exponent + 1;        // digits before the decimal point
    const int keep = pointPos + decimals;
    if (keep < 0) {
        whole = "0";
        return;
    }
    if (keep < static_cast<int>(digits.size())) {
        const bool up = digits[static_cast<size_t>(keep)] >= '5';
        digits.resize(static_cast<size_t>(keep));
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[static_cast<size_t>(i)] == '9')
                digits[static_cast<size_t>(i--)] = '0';
            if (i >= 0) {
                ++digits[static_cast<size_t>(i)];
            } else {
                digits.insert(digits.begin(), '1');
                ++pointPos;
            }
        }
    }
    // Lay the digits out around the point, padding with zeros on either side.
    for (int i = 0; i < pointPos; ++i)
        whole.push_back(i < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(i)] : '0');
    if (whole.empty()) whole = "0";
    for (int i = 0; i < decimals; ++i) {
        const int src = pointPos + i;
        if (src >= 0 && src < static_cast<int>(digits.size()))
            fraction[static_cast<size_t>(i)] = digits[static_cast<size_t>(src)];
    }
    const size_t nz = whole.find_first_not_of('0');
    whole = nz == std::string::npos ? "0" : whole.substr(nz);
}

String widen(const std::string& s) {
    return String(s.begin(), s.end());
}

// Groups of three digits with the locale's separator.
String grouped(const std::string& whole) {
    String out;
    const size_t n = whole.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out.push_back(currentLocale().group);
        out.push_back(static_cast<char16_t>(whole[i]));
    }
    return out;
}

String body(double value, const NumberFormat& f) {
    std::string whole, fraction;
    roundedDigits(value, f.digits, whole, fraction);
    String out;
    if (whole != "0" || f.leadingDigit) out = f.groupDigits ? grouped(whole) : widen(whole);
    if (f.digits > 0) out += currentLocale().decimal + widen(fraction);
    if (out.empty()) out = u"0";
    return out;
}

String negativeForm(const String& text, bool parentheses) {
    return parentheses ? u"(" + text + u")" : u"-" + text;
}

} // namespace

String numberToText(double value, int precision) {
    if (std::isnan(value)) return u"NaN";
    if (std::isinf(value)) return value > 0 ? u"Infinity" : u"-Infinity";
    if (value == 0) return u"0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(value));
    std::string digits;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') digits.push_back(*p);
    const int exponent = std::atoi(p + 1);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int count = static_cast<int>(digits.size());
    const int decimals = count - 1 - exponent;
    std::string out = value < 0 ? "-" : "";
    if (exponent >= precision || decimals > precision) {
        out += digits.substr(0, 1);
        if (count > 1) out += "." + digits.substr(1);
        char e[16];
        std::snprintf(e, sizeof e, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += e;
    } else if (exponent >= 0) {
        const size_t whole = static_cast<size_t>(exponent) + 1;
        out += digits.substr(0, whole);
        if (digits.size() < whole) out.append(whole - digits.size(), '0');
        if (digits.size() > whole) out += "." + digits.substr(whole);
    } else {
        out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
    String text = widen(out);
    for (char16_t& c : text)
        if (c == u'.') c = currentLocale().decimal;
    return text;
}

String formatNumberText(double value, const NumberFormat& format) {
    const String text = body(value, format);
    return std::signbit(value) && value != 0 ? negativeForm(text, format.parentheses) : text;
}

String formatCurrencyText(double value, const NumberFormat& format) {
    const LocaleInfo& l = currentLocale();
    const String text = l.currencyBefore + body(value, format) + l.currencyAfter;
    return value < 0 ? negativeForm(text, format.parentheses) : text;
}

String formatPercentText(double value, const NumberFormat& format) {
    const double scaled = value * 100.0;
    const String text = body(scaled, format) + u"%";
    return scaled < 0 ? negativeForm(text, format.parentheses) : text;
}

} // namespace vbs
