// Tokenizer for VBScript source: names, literals, operators and statement ends, with positions.
#pragma once

#include "vbscript/variant.h"

#include <vector>

namespace vbs {

enum class Tok : uint8_t {
    End,     // end of the text
    Newline, // end of a statement: line break or ':'
    Name,    // identifier or keyword (text holds the spelling, folded holds lower case)
    Number,  // value holds Integer, Long or Double
    String,  // value holds the text
    Date,    // value holds the Date
    Op,      // text holds the operator: + - * / \ ^ & = <> < > <= >= ( ) , .
};

struct Token {
    Tok type = Tok::End;
    String text;
    String folded;
    Variant value;
    int line = 1;
    int column = 1;
    bool bracketed = false; // [name]: never a keyword
    // The name directly follows a '.' with no blank between (a member name, even if a keyword).
    bool afterDot = false;
    bool spaceBefore = false; // blanks precede the token (`f .x` passes a With member to f)

    bool is(const char16_t* op) const { return type == Tok::Op && text == op; }
    bool isWord(const char16_t* kw) const { return type == Tok::Name && !bracketed && folded == kw; }
};

// Splits the whole text into tokens; throws ScriptError with compileError set (1032 Invalid
// character, 1033 Unterminated string constant, 1031 Invalid number...) carrying the position.
std::vector<Token> tokenize(const String& text);

} // namespace vbs
