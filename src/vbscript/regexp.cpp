// RegExp on PCRE2-16: pattern compilation with JavaScript-compatible options, global matching,
// replacement expansion and the Matches / Match / SubMatches script objects.
#include "vbscript/regexp.h"

#include "vbscript/errors.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace vbs {

namespace {

// Backtracking bounds: a pathological pattern fails with an error instead of freezing the host,
// which cannot interrupt a script while PCRE2 runs.
constexpr uint32_t kMatchLimit = 20'000'000;
constexpr uint32_t kDepthLimit = 100'000;

int32_t compileErrorNumber(int pcreError) {
    switch (pcreError) {
    case PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER:
    case PCRE2_ERROR_QUANTIFIER_INVALID:
    case PCRE2_ERROR_QUANTIFIER_TOO_BIG: return 5018;
    case PCRE2_ERROR_MISSING_SQUARE_BRACKET: return 5019;
    case PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS: return 5020;
    case PCRE2_ERROR_CLASS_RANGE_ORDER: return 5021;
    default: return ERR_REGEXP_SYNTAX;
    }
}

PCRE2_SPTR toSptr(std::u16string_view s) {
    static const char16_t kEmpty = 0;
    return reinterpret_cast<PCRE2_SPTR>(s.empty() ? &kEmpty : s.data());
}

} // namespace

struct RegexProgram::Impl {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    pcre2_match_data* data = nullptr;
    ~Impl() {
        pcre2_match_data_free(data);
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }
};

RegexProgram::RegexProgram(const String& pattern, bool ignoreCase, bool multiline)
    : m_impl(std::make_unique<Impl>()) {
    // JavaScript dialect: \u hhhh and \x hh escapes, a backreference to an unset group matches the
    // empty string, "[]" and "[^]" are the empty and the any-character class, and "$" without
    // Multiline matches only at the very end of the text. No UTF mode: VBScript strings are
    // sequences of UTF-16 code units, so lone surrogates must not make a match fail.
    uint32_t options = PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF | PCRE2_ALLOW_EMPTY_CLASS;
    options |= multiline ? PCRE2_MULTILINE : PCRE2_DOLLAR_ENDONLY;
    if (ignoreCase) options |= PCRE2_CASELESS;
    int error = 0;
    PCRE2_SIZE offset = 0;
    // "." matches everything but LF. With Multiline, "^" and "$" also match at CR, which PCRE2 can
    // only express by making CR a newline for "." as well: a small difference kept to multiline mode.
    pcre2_compile_context* cc = pcre2_compile_context_create(nullptr);
    if (!cc) throwError(ERR_OUT_OF_MEMORY);
    pcre2_set_newline(cc, multiline ? PCRE2_NEWLINE_ANYCRLF : PCRE2_NEWLINE_LF);
    m_impl->code = pcre2_compile(toSptr(pattern), pattern.size(), options, &error, &offset, cc);
    pcre2_compile_context_free(cc);
    if (!m_impl->code) throwError(compileErrorNumber(error));
    // JIT is an optimisation only; without it (unsupported platform) the interpreter runs.
    pcre2_jit_compile(m_impl->code, PCRE2_JIT_COMPLETE);
    uint32_t captures = 0;
    pcre2_pattern_info(m_impl->code, PCRE2_INFO_CAPTURECOUNT, &captures);
    m_groups = captures;
    m_impl->context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(m_impl->context, kMatchLimit);
    pcre2_set_depth_limit(m_impl->context, kDepthLimit);
    m_impl->data = pcre2_match_data_create_from_pattern(m_impl->code, nullptr);
    if (!m_impl->context || !m_impl->data) throwError(ERR_OUT_OF_MEMORY);
}

RegexProgram::~RegexProgram() = default;

bool RegexProgram::matchAt(std::u16string_view subject, size_t from, RegexMatch& out) const {
    if (from > subject.size()) return false;
    int rc =
        pcre2_match(m_impl->code, toSptr(subject), subject.size(), from, 0, m_impl->data, m_impl->context);
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT)
        rc = pcre2_match(m_impl->code, toSptr(subject), subject.size(), from, PCRE2_NO_JIT, m_impl->data,
                         m_impl->context);
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
        rc == PCRE2_ERROR_JIT_STACKLIMIT)
        throwError(ERR_OUT_OF_STACK);
    if (rc < 0) throwError(ERR_REGEXP_SYNTAX);
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(m_impl->data);
    out.start = ov[0];
    out.end = ov[1];
    out.groups.assign(m_groups, {RegexMatch::npos, RegexMatch::npos});
    for (size_t g = 0; g < m_groups && g + 1 < static_cast<size_t>(rc); ++g) {
        if (ov[2 * (g + 1)] == PCRE2_UNSET) continue;
        out.groups[g] = {ov[2 * (g + 1)], ov[2 * (g + 1) + 1]};
    }
    return true;
}

std::vector<RegexMatch> RegexProgram::matchAll(std::u16string_view subject, bool global) const {
    std::vector<RegexMatch> result;
    size_t from = 0;
    RegexMatch m;
    while (matchAt(subject, from, m)) {
        result.push_back(m);
        if (!global) break;
        // An empty match moves the search on by one character, so the loop always advances.
        from = m.end > m.start ? m.end : m.end + 1;
        if (from > subject.size()) break;
    }
    return result;
}

String expandReplacement(std::u16string_view rep, std::u16string_view subject, const RegexMatch& match) {
    String out;
    out.reserve(rep.size());
    auto group = [&](size_t n) {
        const auto& g = match.groups[n - 1];
        if (g.first != RegexMatch::npos) out.append(subject.substr(g.first, g.second - g.first));
    };
    for (size_t i = 0; i < rep.size(); ++i) {
        char16_t c = rep[i];
        if (c != u'$' || i + 1 >= rep.size()) {
            out.push_back(c);
            continue;
        }
        char16_t n = rep[i + 1];
        if (n == u'$') {
            out.push_back(u'$');
            ++i;
        } else if (n == u'&') {
            out.append(subject.substr(match.start, match.end - match.start));
            ++i;
        } else if (n == u'`') {
            out.append(subject.substr(0, match.start));
            ++i;
        } else if (n == u'\'') {
            out.append(subject.substr(match.end));
            ++i;
        } else if (n >= u'0' && n <= u'9') {
            // Two digits when that group exists, else one; a reference to no group stays literal.
            size_t one = n - u'0';
            size_t two = (i + 2 < rep.size() && rep[i + 2] >= u'0' && rep[i + 2] <= u'9')
                             ? one * 10 + (rep[i + 2] - u'0')
                             : 0;
            if (two >= 1 && two <= match.groups.size()) {
                group(two);
                i += 2;
            } else if (one >= 1 && one <= match.groups.size()) {
                group(one);
                ++i;
            } else {
                out.push_back(c);
            }
        } else {
            out.push_back(c);
        }
    }
    return out;
}

namespace {

using SharedText = std::shared_ptr<const String>;

Variant groupValue(const SharedText& subject, const std::pair<size_t, size_t>& g) {
    if (g.first == RegexMatch::npos) return Variant();
    return Variant::fromString(subject->substr(g.first, g.second - g.first));
}

// A read-only list with Item(i) (also the default member), Count and For Each: what both match
// collections offer.
class ItemList : public BoundObject {
public:
    explicit ItemList(const char16_t* typeName) : BoundObject(typeName, table()) {}
    std::optional<std::vector<Variant>> newEnum() override {
        std::vector<Variant> out;
        out.reserve(count());
        for (size_t i = 0; i < count(); ++i)
            out.push_back(item(i));
        return out;
    }

protected:
    virtual size_t count() const = 0;
    virtual Variant item(size_t i) const = 0;
    // Item(i): an index outside the list is an invalid call.
    static size_t checkedIndex(int32_t i, size_t count) {
        if (i < 0 || static_cast<size_t>(i) >= count) throwError(ERR_INVALID_CALL);
        return static_cast<size_t>(i);
    }

private:
    static const MemberTable& table() {
        using enum MemberKind;
        static const MemberTable members(
            u"Item",
            std::vector<Member<ItemList>>{
                {u"Item",
                 Get,
                 {byVal(ParamType::Long, u"Index")},
                 [](ItemList& l, BoundCall& c) { return l.item(checkedIndex(c.longValue(0), l.count())); }},
                {u"Count",
                 Get,
                 {},
                 [](ItemList& l, BoundCall&) { return Variant::fromInt32(static_cast<int32_t>(l.count())); },
                 ParamType::Long},
            });
        return members;
    }
};

// The values of one match's capture groups; an unset group is Empty.
class SubMatchesObject : public ItemList {
public:
    SubMatchesObject(SharedText subject, std::vector<std::pair<size_t, size_t>> groups)
        : ItemList(u"ISubMatches"), m_subject(std::move(subject)), m_groups(std::move(groups)) {}
    // SubMatches(i) of a match: the group's value as the collection's Item gives it, without
    // making the collection (scripts index it once per match in their loops).
    static Variant itemOf(const SharedText& subject, const std::vector<std::pair<size_t, size_t>>& groups,
                          const Variant& index) {
        return groupValue(
            subject, groups[checkedIndex(convertTo(index, ParamType::Long).int32Value(), groups.size())]);
    }

protected:
    size_t count() const override { return m_groups.size(); }
    Variant item(size_t i) const override { return groupValue(m_subject, m_groups[i]); }

private:
    SharedText m_subject;
    std::vector<std::pair<size_t, size_t>> m_groups;
};

class MatchObject : public BoundObject {
public:
    MatchObject(SharedText subject, RegexMatch m)
        : BoundObject(u"IMatch2", table()), m_subject(std::move(subject)), m_match(std::move(m)) {}

private:
    using Self = MatchObject;
    static const MemberTable& table() {
        using enum MemberKind;
        static const MemberTable members(
            u"Value",
            std::vector<Member<Self>>{
                {u"Value",
                 Get,
                 {},
                 [](Self& m, BoundCall&) {
                     return groupValue(m.m_subject, {m.m_match.start, m.m_match.end});
                 }},
                {u"FirstIndex",
                 Get,
                 {},
                 [](Self& m, BoundCall&) {
                     return Variant::fromInt32(static_cast<int32_t>(m.m_match.start));
                 },
                 ParamType::Long},
                {u"Length",
                 Get,
                 {},
                 [](Self& m, BoundCall&) {
                     return Variant::fromInt32(static_cast<int32_t>(m.m_match.end - m.m_match.start));
                 },
                 ParamType::Long},
                // m.SubMatches(i) indexes the collection directly, as automation does for a property
                // returning an object when arguments follow.
                {u"SubMatches",
                 Get,
                 {optional(ParamType::Variant, Variant::missing(), u"Index")},
                 [](Self& m, BoundCall& c) {
                     if (!c.isMissing(0))
                         return SubMatchesObject::itemOf(m.m_subject, m.m_match.groups, c[0]);
                     return Variant::fromObject(Object(new SubMatchesObject(m.m_subject, m.m_match.groups)));
                 }},
            });
        return members;
    }

    SharedText m_subject;
    RegexMatch m_match;
};

class MatchesObject : public ItemList {
public:
    explicit MatchesObject(std::vector<Variant> items)
        : ItemList(u"IMatchCollection2"), m_items(std::move(items)) {}

protected:
    size_t count() const override { return m_items.size(); }
    Variant item(size_t i) const override { return m_items[i]; }

private:
    std::vector<Variant> m_items;
};

} // namespace

namespace {

// IgnoreCase, Global and Multiline: a flag each; those the compiled pattern depends on drop it.
template <bool RegExpObject::*Flag> Variant flagOf(RegExpObject& r, BoundCall&) {
    return Variant::fromBool(r.*Flag);
}

} // namespace

template <bool RegExpObject::*Flag, bool Recompile>
Variant RegExpObject::setFlag(RegExpObject& r, BoundCall& c) {
    r.*Flag = c.boolean(0);
    if (Recompile) r.m_program.reset();
    return Variant();
}

const MemberTable& RegExpObject::table() {
    using enum MemberKind;
    using Self = RegExpObject;
    const Param flag = param(ParamType::Boolean, u"Value");
    static const MemberTable members(
        nullptr,
        std::vector<Member<Self>>{
            {u"Pattern",
             Get,
             {},
             [](Self& r, BoundCall&) { return Variant::fromString(r.m_pattern); },
             ParamType::String},
            {u"Pattern",
             Let,
             {param(ParamType::String, u"Value")},
             [](Self& r, BoundCall& c) {
                 r.m_pattern = c.string(0);
                 r.m_program.reset();
                 return Variant();
             }},
            {u"IgnoreCase", Get, {}, flagOf<&Self::m_ignoreCase>, ParamType::Boolean},
            {u"IgnoreCase", Let, {flag}, setFlag<&Self::m_ignoreCase, true>},
            {u"Global", Get, {}, flagOf<&Self::m_global>, ParamType::Boolean},
            {u"Global", Let, {flag}, setFlag<&Self::m_global, false>},
            {u"Multiline", Get, {}, flagOf<&Self::m_multiline>, ParamType::Boolean},
            {u"Multiline", Let, {flag}, setFlag<&Self::m_multiline, true>},
            {u"Test",
             Method,
             {byVal(ParamType::String, u"SourceString")},
             [](Self& r, BoundCall& c) { return Variant::fromBool(r.test(c.string(0))); }},
            {u"Execute",
             Method,
             {byVal(ParamType::String, u"SourceString")},
             [](Self& r, BoundCall& c) { return Variant::fromObject(r.execute(c.string(0))); }},
            {u"Replace",
             Method,
             {byVal(ParamType::String, u"SourceString"), byVal(ParamType::Variant, u"ReplaceString")},
             [](Self& r, BoundCall& c) { return Variant::fromString(r.replace(c.string(0), c[1])); }},
        });
    return members;
}

RegExpObject::RegExpObject() : BoundObject(u"IRegExp2", table()) {}

const RegexProgram& RegExpObject::program() {
    if (!m_program) m_program = std::make_unique<RegexProgram>(m_pattern, m_ignoreCase, m_multiline);
    return *m_program;
}

bool RegExpObject::test(const String& subject) {
    RegexMatch m;
    return program().matchAt(subject, 0, m);
}

Object RegExpObject::execute(const String& subject) {
    auto text = std::make_shared<const String>(subject);
    std::vector<Variant> items;
    for (auto& m : program().matchAll(subject, m_global))
        items.push_back(Variant::fromObject(Object(new MatchObject(text, std::move(m)))));
    return Object(new MatchesObject(std::move(items)));
}

String RegExpObject::replace(const String& subject, const Variant& replacement) {
    const RegexProgram& prog = program();
    auto matches = prog.matchAll(subject, m_global);
    if (matches.empty()) return subject;
    // A function reference (GetRef) as replacement is called with the match, each submatch, the
    // position and the whole text, as in JavaScript; anything else is used as text.
    Dispatch* fn = replacement.isObject() ? replacement.objectValue().get() : nullptr;
    if (replacement.isObject() && !fn) throwError(ERR_OBJECT_NOT_SET);
    String text = fn || replacement.isNull() || replacement.isEmpty() ? String() : toHostString(replacement);
    String out;
    size_t last = 0;
    for (const auto& m : matches) {
        out.append(subject, last, m.start - last);
        if (fn) {
            std::vector<ArgSlot> args;
            args.emplace_back(Variant::fromString(subject.substr(m.start, m.end - m.start)));
            for (const auto& g : m.groups)
                args.emplace_back(g.first == RegexMatch::npos
                                      ? Variant::fromString(String())
                                      : Variant::fromString(subject.substr(g.first, g.second - g.first)));
            args.emplace_back(Variant::fromInt32(static_cast<int32_t>(m.start)));
            args.emplace_back(Variant::fromString(subject));
            out += toStringLoose(fn->invoke(DISPID_VALUE, InvokeKind::Method, args));
        } else {
            out += expandReplacement(text, subject, m);
        }
        last = m.end;
        // Many matches times a long replacement can outgrow memory: stop with Out of memory.
        if (out.size() > maxStringLength()) throwStringTooLong();
    }
    out.append(subject, last, String::npos);
    return out;
}

Object newRegExp() {
    return Object(new RegExpObject());
}

} // namespace vbs
