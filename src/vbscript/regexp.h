// The RegExp object with its Matches, Match and SubMatches collections, on PCRE2 (16-bit) set up
// for the JavaScript pattern dialect that VBScript's regular expressions follow.
#pragma once

#include "vbscript/binding.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace vbs {

// One match: the whole match and each capture group as [start, end) code-unit offsets;
// an unset group has start == npos.
struct RegexMatch {
    static constexpr size_t npos = static_cast<size_t>(-1);
    size_t start = 0;
    size_t end = 0;
    std::vector<std::pair<size_t, size_t>> groups;
};

// A compiled pattern. Compile errors raise the RegExp errors 5017..5021; a match that exhausts
// PCRE2's backtracking limits raises "Out of stack space" instead of running for ever.
class RegexProgram {
public:
    RegexProgram(const String& pattern, bool ignoreCase, bool multiline);
    ~RegexProgram();
    RegexProgram(const RegexProgram&) = delete;
    RegexProgram& operator=(const RegexProgram&) = delete;

    // The first match at or after `from`, or false.
    bool matchAt(std::u16string_view subject, size_t from, RegexMatch& out) const;
    // All matches (global) or the first only, advancing past empty matches as JavaScript does.
    std::vector<RegexMatch> matchAll(std::u16string_view subject, bool global) const;
    size_t groupCount() const { return m_groups; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    size_t m_groups = 0;
};

// Expands a replacement text: $1..$99, $& (the match), $` (before), $' (after), $$.
String expandReplacement(std::u16string_view replacement, std::u16string_view subject,
                         const RegexMatch& match);

// The script object (TypeName "IRegExp2"): Pattern, IgnoreCase, Global, Multiline, Test, Execute,
// Replace. The pattern is compiled on first use after one of its settings changed.
class RegExpObject : public BoundObject {
public:
    RegExpObject();

    bool test(const String& subject);
    Object execute(const String& subject);
    String replace(const String& subject, const Variant& replacement);

private:
    static const MemberTable& table();
    template <bool RegExpObject::*Flag, bool Recompile> static Variant setFlag(RegExpObject& r, BoundCall& c);
    const RegexProgram& program();

    String m_pattern;
    bool m_ignoreCase = false;
    bool m_global = false;
    bool m_multiline = false;
    std::unique_ptr<RegexProgram> m_program;
};

Object newRegExp();

} // namespace vbs
