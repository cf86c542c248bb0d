// Joins the built-in function tables of the separate sources into the one list the compiler reads.
#include "vbscript/builtinsupport.h"

#include <cstring>
#include <vector>

namespace vbs {

std::span<const BuiltinFunction> allBuiltins() {
    static const std::vector<BuiltinFunction> table = [] {
        std::vector<BuiltinFunction> all;
        for (auto part : {kStringFunctions, kByteFunctions, kConversionFunctions, kMathFunctions,
                          kDateTimeFunctions, kArrayFunctions, kFormatFunctions, kHostFunctions})
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }();
    return table;
}

bool isConversion(const BuiltinFunction& fn) {
    static const char* const kNames[] = {"CBool", "CByte", "CCur", "CDate", "CDbl",
                                         "CInt",  "CLng",  "CSng", "CStr"};
    for (const char* n : kNames)
        if (std::strcmp(fn.name, n) == 0) return true;
    return false;
}

bool isStatementOnly(const BuiltinFunction& fn) {
    // Asked on every built-in call: the first letter rules out nearly all at once.
    return fn.name[0] == 'R' && std::strcmp(fn.name, "Randomize") == 0;
}

std::span<const BuiltinConstant> allConstants() {
    return constantTable();
}

} // namespace vbs
