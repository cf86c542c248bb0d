// The system's "\" path form against the operating system's "/" form, without Qt.
#pragma once

#include <string>
#include <string_view>

namespace qv::files {

// A "/" starts a new switch in a CommandLine, so the system writes paths with "\" as the folder
// separator on every platform; the operating system's calls take "/". "\home\a.jpg" is "/home/a.jpg".
inline constexpr char kSystemSeparator = '\\';
inline constexpr char kNativeSeparator = '/';

// Every "\" of systemPath as "/", in UTF-8 or UTF-16 (neither character is part of a longer sequence).
std::string nativeFromSystem(std::string_view systemPath);
std::u16string nativeFromSystem(std::u16string_view systemPath);
// Every "/" of nativePath as "\".
std::string systemFromNative(std::string_view nativePath);
std::u16string systemFromNative(std::u16string_view nativePath);

} // namespace qv::files
