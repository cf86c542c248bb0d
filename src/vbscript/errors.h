// Script errors: the exception thrown inside the engine and the standard error numbers and texts.
#pragma once

#include "vbscript/unicode.h"

#include <cstdint>
#include <exception>

namespace vbs {

// Run-time error numbers used by the engine and its objects.
enum ErrorNumber : int32_t {
    ERR_INVALID_CALL = 5,
    ERR_OVERFLOW = 6,
    ERR_OUT_OF_MEMORY = 7,
    ERR_SUBSCRIPT = 9,
    ERR_ARRAY_LOCKED = 10,
    ERR_DIVISION_BY_ZERO = 11,
    ERR_TYPE_MISMATCH = 13,
    ERR_OUT_OF_STRING_SPACE = 14,
    ERR_OUT_OF_STACK = 28,
    ERR_INTERNAL = 51,
    ERR_BAD_FILE_NAME = 52,
    ERR_FILE_NOT_FOUND = 53,
    ERR_BAD_FILE_MODE = 54,
    ERR_FILE_ALREADY_OPEN = 55,
    ERR_IO = 57,
    ERR_FILE_EXISTS = 58,
    ERR_DISK_FULL = 61,
    ERR_INPUT_PAST_END = 62,
    ERR_PERMISSION_DENIED = 70,
    ERR_PATH_FILE_ACCESS = 75,
    ERR_PATH_NOT_FOUND = 76,
    ERR_OBJECT_NOT_SET = 91,
    ERR_FOR_NOT_INITIALIZED = 92,
    ERR_INVALID_NULL = 94,
    ERR_OBJECT_REQUIRED = 424,
    ERR_CANT_CREATE = 429,
    ERR_NOT_SUPPORTED = 445,
    ERR_NO_SUCH_MEMBER = 438,
    ERR_WRONG_ARGS = 450,
    ERR_NOT_COLLECTION = 451,
    ERR_NAMED_ARGS = 448,
    ERR_NOT_OPTIONAL = 449,
    ERR_KEY_EXISTS = 457,
    ERR_UNSUPPORTED_TYPE = 458,
    ERR_UNDEFINED = 500,
    ERR_ILLEGAL_ASSIGNMENT = 501,
    ERR_NOT_SAFE = 502,
    ERR_UNQUALIFIED_REFERENCE = 505,
    ERR_CLASS_NOT_DEFINED = 506,
    ERR_EXCEPTION = 507,
    ERR_INTERRUPTED = 5000, // engine-specific: the host interrupted the run or its step budget ran out
    ERR_REGEXP_SYNTAX = 5017,
    ERR_SYNTAX = 1002,
};

// Text for a run-time error number (5 .. 5021) or a compile error number (1001 .. 1058); for unknown
// numbers "Unknown runtime error".
String errorDescription(int32_t number);
// The text Err.Raise gives a number: only run-time errors have one; a compile error number, like any
// other number without a text, is "Unknown runtime error".
String runtimeErrorDescription(int32_t number);

// An error raised while a script runs or compiles. The engine catches it at its public calls and turns
// it into an error record; On Error Resume Next catches it at statement boundaries.
class ScriptError : public std::exception {
public:
    explicit ScriptError(int32_t number);
    ScriptError(int32_t number, String description, String source = String());

    int32_t number() const { return m_number; }
    const String& description() const { return m_description; }
    const String& source() const { return m_source; }
    const char* what() const noexcept override;

    // Position, filled in by the engine when the error passes a statement (0 = not known yet).
    int line = 0;
    int column = 0;
    bool compileError = false;
    String unit; // compile unit where the error arose
    // Not trappable by On Error Resume Next (interrupts and exhausted step budgets).
    bool fatal = false;

private:
    int32_t m_number;
    String m_description;
    String m_source;
    mutable std::string m_what;
};

[[noreturn]] void throwError(int32_t number);

// The script error number an HRESULT stands for (0x800A0000 + n is n; the common COM and
// Automation failures map to their runtime errors); other numbers are returned unchanged.
int32_t errorFromHResult(int32_t number);

} // namespace vbs
