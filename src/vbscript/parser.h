// Parser: tokens to the statement and expression trees of one compile unit.
#pragma once

#include "vbscript/ast.h"

namespace vbs {

// Parses a whole text. Throws ScriptError (compileError set, with line and column) on a syntax error.
std::unique_ptr<Unit> parseUnit(const String& text, const String& unitName);

// Parses one expression (Eval). Names are recorded in `collector` for resolution.
ExprPtr parseExpressionText(const String& text, Proc& collector);

// Parses statements (Execute in a procedure's scope); declarations become locals of `collector`.
Block parseStatementsText(const String& text, Proc& collector);

} // namespace vbs
