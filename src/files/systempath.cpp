// Separator conversion between the system's path form and the operating system's.
#include "files/systempath.h"

#include <algorithm>

namespace qv::files {

namespace {

// Copies a path and swaps one separator for the other, with a single template serving both UTF-8
// and UTF-16, while the four public functions only choose the direction.
template <typename Char>
std::basic_string<Char> replaced(std::basic_string_view<Char> path, char from, char to) {
    std::basic_string<Char> out(path);
    // The constants are plain char, so the casts bring both to the string's own character type,
    // which std::replace needs. The length never changes.
    std::replace(out.begin(), out.end(), Char(from), Char(to));
    return out;
}

} // namespace

std::string nativeFromSystem(std::string_view systemPath) {
    return replaced(systemPath, kSystemSeparator, kNativeSeparator);
}

std::u16string nativeFromSystem(std::u16string_view systemPath) {
    return replaced(systemPath, kSystemSeparator, kNativeSeparator);
}

std::string systemFromNative(std::string_view nativePath) {
    return replaced(nativePath, kNativeSeparator, kSystemSeparator);
}

std::u16string systemFromNative(std::u16string_view nativePath) {
    return replaced(nativePath, kNativeSeparator, kSystemSeparator);
}

} // namespace qv::files
