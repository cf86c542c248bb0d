// Scripting.FileSystemObject with its File, Folder, Files and SubFolders objects (no drives).
#pragma once

#include "vbscript/binding.h"

#include <functional>
#include <string>

namespace vbs {

class Engine;

// Script path text -> native path; the host's mapper (FileSystemObject never touches a path that
// did not pass through it).
using NativePath = std::function<std::string(const String&)>;

// Path text helpers on the script's own form; "\" and "/" both separate folders.
namespace fspath {
String fileName(std::u16string_view path);      // "c:\a\b.txt" -> "b.txt"
String baseName(std::u16string_view path);      // -> "b"
String extensionName(std::u16string_view path); // -> "txt"
String parentFolder(std::u16string_view path);  // -> "c:\a"; "\a" -> "\"
String driveName(std::u16string_view path);     // -> "c:"; "\\srv\share\x" -> "\\srv\share"; "/a" -> ""
String buildPath(std::u16string_view folder, std::u16string_view name);
char16_t separatorOf(std::u16string_view path); // "/" when the text uses only "/", else "\"
// Whether the last component holds * or ?.
bool hasWildcards(std::u16string_view path);
// Case-insensitive match of a name against a pattern with * and ?.
bool wildcardMatch(std::u16string_view pattern, std::u16string_view name);
} // namespace fspath

// FileExists, FolderExists, CreateFolder, DeleteFile, DeleteFolder, CopyFile, MoveFile, CopyFolder,
// MoveFolder, GetFile, GetFolder, GetFileName, GetBaseName, GetExtensionName, GetDriveName,
// GetParentFolderName, BuildPath, GetAbsolutePathName, GetSpecialFolder (0 /usr, 1 /usr/bin,
// 2 temporary), GetStandardStream, GetTempName, OpenTextFile, CreateTextFile.
class FileSystemObject : public BoundObject {
public:
    explicit FileSystemObject(NativePath toNative);

private:
    static const MemberTable& table();
    // Runs fn on each native file (or folder) matching the wildcard spec; raises `none` when nothing
    // matches.
    void forEachMatch(const String& spec, bool folders, int32_t none,
                      const std::function<void(const std::string&, const String&)>& fn) const;
    // Where a copy or move of `name` into dest goes: into dest when it ends in a separator or is a
    // folder (which several matches need), else dest itself.
    std::string target(const String& dest, const String& name, bool many) const;

    NativePath m_native;
};

// The FileSystemObject of an engine: paths go through the engine's path mapper. The object keeps
// a reference to the engine and must not outlive it.
Object newFileSystemObject(Engine& engine);

} // namespace vbs
