// The table form of built-in functions and constants, which the compiler resolves by name.
#pragma once

#include "vbscript/variant.h"

#include <span>

namespace vbs {

class Engine;

// Argument values of one built-in call (by value). Optional arguments that were left out are either
// absent (index >= size()) or hold Variant::missing(); has() covers both.
class Args {
public:
    Args() = default;
    Args(Variant* data, size_t n) : m_data(data), m_size(n) {}
    size_t size() const { return m_size; }
    Variant& operator[](size_t i) const { return m_data[i]; }
    bool has(size_t i) const { return i < m_size && !m_data[i].isMissing(); }
    Variant* begin() const { return m_data; }
    Variant* end() const { return m_data + m_size; }

private:
    Variant* m_data = nullptr;
    size_t m_size = 0;
};

// What a built-in may reach of the running engine: callbacks, CreateObject, the Rnd state.
struct CallContext {
    Engine& engine;
};

struct BuiltinFunction {
    const char* name;
    Variant (*fn)(CallContext&, Args);
    int minArgs;
    int maxArgs;
};

struct BuiltinConstant {
    const char* name;
    Variant value;
};

// CBool, CByte, CCur, CDate, CDbl, CInt, CLng, CSng, CStr: functions whose value must be used.
bool isConversion(const BuiltinFunction& fn);
// Randomize: a statement only, never a value.
bool isStatementOnly(const BuiltinFunction& fn);

// Every function and constant the language provides. Names are matched without regard to case.
std::span<const BuiltinFunction> allBuiltins();
std::span<const BuiltinConstant> allConstants();

} // namespace vbs
