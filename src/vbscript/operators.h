// The language's operators on Variants: arithmetic with VBScript's result subtypes, concatenation,
// comparison, logic with Null's three-valued rules.
#pragma once

#include "vbscript/variant.h"

namespace vbs {

enum class BinaryOp : uint8_t {
    Add,
    Sub,
    Mul,
    Div,
    IntDiv,
    Mod,
    Pow,
    Concat,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Is,
    And,
    Or,
    Xor,
    Eqv,
    Imp,
};

Variant add(const Variant& a, const Variant& b);
Variant subtract(const Variant& a, const Variant& b);
Variant multiply(const Variant& a, const Variant& b);
Variant divide(const Variant& a, const Variant& b);
Variant intDivide(const Variant& a, const Variant& b);
Variant modulo(const Variant& a, const Variant& b);
Variant power(const Variant& a, const Variant& b);
Variant concat(const Variant& a, const Variant& b);
// Appends text to a string that may end in half a character (`odd`): the concatenation of byte
// strings is byte by byte, so after an odd byte count every byte of `s` moves by one.
void appendBytes(String& out, bool& odd, std::u16string_view s, bool sOdd);
Variant negate(const Variant& a);
Variant logicalNot(const Variant& a);
Variant logical(BinaryOp op, const Variant& a, const Variant& b);

// Three-way comparison: -1, 0, 1, or 2 when either side is Null. `aLiteral`/`bLiteral` tell whether
// an operand is a numeric or string literal: a string then compares as a number against a number,
// while a string held in a variable is always greater than a number.
int compare(const Variant& a, const Variant& b, bool aLiteral = false, bool bLiteral = false);
Variant compareOp(BinaryOp op, const Variant& a, const Variant& b, bool aLiteral, bool bLiteral);

// Binary string comparison (or case-insensitive for vbTextCompare), as StrComp and Select Case use.
int compareStrings(std::u16string_view a, std::u16string_view b, bool textCompare = false);

Variant binary(BinaryOp op, const Variant& a, const Variant& b);

} // namespace vbs
