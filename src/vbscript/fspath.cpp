// Path text helpers of FileSystemObject on the script's own form: names, parents, drives, joins and
// wildcard matching, with "\" and "/" both separating folders.
#include "vbscript/filesystem.h"

namespace vbs {

namespace fspath {

namespace {
bool isSep(char16_t c) {
    return c == u'\\' || c == u'/';
}
// Drops trailing separators, except the one of a root ("\\" or "c:\\"), which then still ends in one.
std::u16string_view stripTrailing(std::u16string_view p) {
    while (p.size() > 1 && isSep(p.back()) && p[p.size() - 2] != u':')
        p.remove_suffix(1);
    return p;
}
size_t lastSep(std::u16string_view p) {
    return p.find_last_of(u"\\/");
}
} // namespace

String fileName(std::u16string_view path) {
    path = stripTrailing(path);
    if (!path.empty() && isSep(path.back())) return String(); // a root
    size_t i = lastSep(path);
    return String(i == std::u16string_view::npos ? path : path.substr(i + 1));
}

String baseName(std::u16string_view path) {
    String name = fileName(path);
    size_t dot = name.rfind(u'.');
    return dot == String::npos ? name : name.substr(0, dot);
}

String extensionName(std::u16string_view path) {
    String name = fileName(path);
    size_t dot = name.rfind(u'.');
    return dot == String::npos ? String() : name.substr(dot + 1);
}

String driveName(std::u16string_view path) {
    auto letter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    if (path.size() >= 2 && letter(path[0]) && path[1] == u':') return String(path.substr(0, 2));
    // A share name: two separators, the server, one separator, the share.
    if (path.size() < 3 || !isSep(path[0]) || !isSep(path[1])) return String();
    size_t server = path.find_first_of(u"\\/", 2);
    if (server == std::u16string_view::npos || server == 2) return String();
    size_t share = path.find_first_of(u"\\/", server + 1);
    return String(path.substr(0, share));
}

String parentFolder(std::u16string_view path) {
    path = stripTrailing(path);
    size_t i = lastSep(path);
    if (i == std::u16string_view::npos || i + 1 == path.size()) return String(); // no folder, or a root
    std::u16string_view parent = path.substr(0, i);
    while (!parent.empty() && isSep(parent.back()))
        parent.remove_suffix(1);
    // A drive keeps its separator ("c:\a" -> "c:\"); a path with no folder before it has no parent.
    if (parent.empty()) return String();
    if (parent.back() == u':') return String(path.substr(0, parent.size() + 1));
    return String(parent);
}

char16_t separatorOf(std::u16string_view path) {
    return path.find(u'/') != std::u16string_view::npos && path.find(u'\\') == std::u16string_view::npos
               ? u'/'
               : u'\\';
}

String buildPath(std::u16string_view folder, std::u16string_view name) {
    if (folder.empty()) return String(name);
    if (name.empty()) return String(folder);
    String out(folder);
    bool folderSep = isSep(folder.back()) || folder.back() == u':';
    bool nameSep = isSep(name.front());
    if (folderSep && nameSep)
        name.remove_prefix(1);
    else if (!folderSep && !nameSep)
        out.push_back(separatorOf(folder));
    out.append(name);
    return out;
}

bool hasWildcards(std::u16string_view path) {
    return fileName(path).find_first_of(u"*?") != String::npos;
}

bool wildcardMatch(std::u16string_view pattern, std::u16string_view name) {
    auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    // Iterative match with backtracking to the last star.
    size_t p = 0, n = 0, star = std::u16string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || fold(pattern[p]) == fold(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            mark = n;
        } else if (star != std::u16string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace fspath

} // namespace vbs
