// Scripting.FileSystemObject: file and folder operations with wildcards and the member tables of
// FileSystemObject and its File / Folder / Files / SubFolders objects.
#include "vbscript/filesystem.h"

#include "vbscript/datetime.h"
#include "vbscript/engine.h"
#include "vbscript/errors.h"
#include "vbscript/textstream.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace vbs {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void throwFsError(const std::error_code& ec, int32_t missing) {
    switch (static_cast<std::errc>(ec.value())) {
    case std::errc::no_such_file_or_directory: throwError(missing);
    case std::errc::not_a_directory: throwError(ERR_PATH_NOT_FOUND);
    case std::errc::permission_denied:
    case std::errc::operation_not_permitted:
    case std::errc::read_only_file_system:
    case std::errc::directory_not_empty: throwError(ERR_PERMISSION_DENIED);
    case std::errc::file_exists: throwError(ERR_FILE_EXISTS);
    case std::errc::no_space_on_device: throwError(ERR_DISK_FULL);
    default: throwError(ERR_IO);
    }
}

// A path in both forms: as the script wrote it and as the operating system takes it.
struct Location {
    String script;
    std::string native;
    Location child(const String& name) const {
        return {fspath::buildPath(script, name), (fs::path(native) / fs::path(toUtf8(name))).string()};
    }
};

Variant toSerial(const struct timespec& ts) {
    struct tm t {};
    time_t secs = ts.tv_sec;
    localtime_r(&secs, &t);
    return Variant::fromDate(dateFromParts(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday) +
                             timeFromParts(t.tm_hour, t.tm_min, t.tm_sec));
}

Variant sizeValue(uintmax_t size) {
    return size <= INT32_MAX ? Variant::fromInt32(static_cast<int32_t>(size))
                             : Variant::fromDouble(static_cast<double>(size));
}

uintmax_t folderSize(const std::string& native) {
    uintmax_t total = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(native, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) total += it->file_size(ec);
    return total;
}

// Names of the entries of a folder (files or folders), sorted without regard to case so listings
// are stable.
std::vector<String> listNames(const std::string& native, bool folders) {
    std::vector<String> names;
    std::error_code ec;
    for (fs::directory_iterator it(native, ec), end; !ec && it != end; it.increment(ec)) {
        bool dir = it->is_directory(ec);
        if (dir == folders && (dir || it->is_regular_file(ec)))
            names.push_back(fromUtf8(it->path().filename().string()));
    }
    std::sort(names.begin(), names.end(), [](const String& a, const String& b) {
        return foldCase(a) < foldCase(b) || (foldCase(a) == foldCase(b) && a < b);
    });
    return names;
}

int32_t attributesOf(const std::string& native, const String& name, bool folder) {
    int32_t attr = folder ? 16 : 32;
    if (access(native.c_str(), W_OK) != 0) attr |= 1;
    if (!name.empty() && name[0] == u'.') attr |= 2;
    return attr;
}

void copyOneFile(const std::string& from, const std::string& to, bool overwrite) {
    std::error_code ec;
    if (fs::is_directory(to, ec)) throwError(ERR_PERMISSION_DENIED);
    if (fs::exists(to, ec) && !overwrite) throwError(ERR_FILE_EXISTS);
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) throwFsError(ec, ERR_PATH_NOT_FOUND);
}

void moveOne(const std::string& from, const std::string& to) {
    std::error_code ec;
    if (fs::exists(to, ec)) throwError(ERR_FILE_EXISTS);
    fs::rename(from, to, ec);
    if (ec == std::errc::cross_device_link) {
        fs::copy(from, to, fs::copy_options::recursive, ec);
        if (!ec) fs::remove_all(from, ec);
    }
    if (ec) throwFsError(ec, ERR_PATH_NOT_FOUND);
}

void deleteOne(const std::string& native, bool force) {
    std::error_code ec;
    if (!force && access(native.c_str(), W_OK) != 0) throwError(ERR_PERMISSION_DENIED);
    fs::remove_all(native, ec);
    if (ec) throwFsError(ec, ERR_FILE_NOT_FOUND);
}

// The folder that holds `path`: its parent folder name, or the root for "\\name" (which
// GetParentFolderName reports as no parent).
String containerOf(const String& path) {
    String parent = fspath::parentFolder(path);
    if (parent.empty() && !path.empty() && (path[0] == u'\\' || path[0] == u'/') &&
        !fspath::fileName(path).empty())
        return String(1, path[0]);
    return parent;
}

Object makeFile(const NativePath& np, Location loc);
Object makeFolder(const NativePath& np, Location loc);

// Files and SubFolders: live views of one folder's entries, by name (Item) or in For Each.
class EntryCollection : public BoundObject {
public:
    EntryCollection(NativePath np, Location folder, bool folders)
        : BoundObject(folders ? u"Folders" : u"Files", folders ? folderTable() : fileTable()),
          m_np(std::move(np)), m_folder(std::move(folder)), m_folders(folders) {}
    std::optional<std::vector<Variant>> newEnum() override {
        std::vector<Variant> out;
        for (const auto& name : listNames(m_folder.native, m_folders))
            out.push_back(Variant::fromObject(entry(m_folder.child(name))));
        return out;
    }

private:
    using Self = EntryCollection;
    static std::vector<Member<Self>> common() {
        using enum MemberKind;
        return {
            {u"Count",
             Get,
             {},
             [](Self& s, BoundCall&) {
                 return Variant::fromInt32(
                     static_cast<int32_t>(listNames(s.m_folder.native, s.m_folders).size()));
             },
             ParamType::Long},
            {u"Item",
             Get,
             {byVal(ParamType::String, u"Name")},
             [](Self& s, BoundCall& c) {
                 Location loc = s.m_folder.child(c.string(0));
                 std::error_code ec;
                 bool ok =
                     s.m_folders ? fs::is_directory(loc.native, ec) : fs::is_regular_file(loc.native, ec);
                 if (!ok) throwError(s.m_folders ? ERR_PATH_NOT_FOUND : ERR_FILE_NOT_FOUND);
                 return Variant::fromObject(s.entry(loc));
             },
             ParamType::Object},
        };
    }
    static const MemberTable& fileTable() {
        static const MemberTable members(u"Item", common());
        return members;
    }
    static const MemberTable& folderTable() {
        using enum MemberKind;
        static const MemberTable members(u"Item", common(),
                                         std::vector<Member<Self>>{
                                             {u"Add",
                                              Method,
                                              {byVal(ParamType::String, u"Name")},
                                              [](Self& s, BoundCall& c) {
                                                  Location loc = s.m_folder.child(c.string(0));
                                                  std::error_code ec;
                                                  if (fs::exists(loc.native, ec)) throwError(ERR_FILE_EXISTS);
                                                  fs::create_directory(loc.native, ec);
                                                  if (ec) throwFsError(ec, ERR_PATH_NOT_FOUND);
                                                  return Variant::fromObject(s.entry(loc));
                                              }},
                                         });
        return members;
    }

    Object entry(Location loc) const {
        return m_folders ? makeFolder(m_np, std::move(loc)) : makeFile(m_np, std::move(loc));
    }
    NativePath m_np;
    Location m_folder;
    bool m_folders;
};

// Members File and Folder share: names, dates, attributes, parent, copy, move, delete.
class EntryObject : public BoundObject {
public:
    EntryObject(NativePath np, Location loc, bool folder, const MemberTable& table)
        : BoundObject(folder ? u"Folder" : u"File", table), m_np(std::move(np)), m_loc(std::move(loc)),
          m_folder(folder) {}

protected:
    using Self = EntryObject;
    static std::vector<Member<Self>> entryMembers() {
        using enum MemberKind;
        const auto path = [](Self& s, BoundCall&) { return Variant::fromString(s.m_loc.script); };
        const auto name = [](Self& s, BoundCall&) {
            return Variant::fromString(fspath::fileName(s.m_loc.script));
        };
        return {
            {u"Path", Get, {}, path, ParamType::String},
            {u"ShortPath", Get, {}, path, ParamType::String},
            {u"Name", Get, {}, name, ParamType::String},
            {u"Name",
             Let,
             {param(ParamType::String, u"Name")},
             [](Self& s, BoundCall& c) {
                 s.rename(c.string(0));
                 return Variant();
             }},
            {u"ShortName", Get, {}, name, ParamType::String},
            {u"Size", Get, {}, [](Self& s, BoundCall&) { return s.size(); }, ParamType::Variant},
            {u"DateCreated",
             Get,
             {},
             [](Self& s, BoundCall&) { return toSerial(s.created()); },
             ParamType::Variant},
            {u"DateLastModified",
             Get,
             {},
             [](Self& s, BoundCall&) { return toSerial(s.stat().st_mtim); },
             ParamType::Variant},
            {u"DateLastAccessed",
             Get,
             {},
             [](Self& s, BoundCall&) { return toSerial(s.stat().st_atim); },
             ParamType::Variant},
            {u"Attributes",
             Get,
             {},
             [](Self& s, BoundCall&) {
                 return Variant::fromInt32(
                     attributesOf(s.m_loc.native, fspath::fileName(s.m_loc.script), s.m_folder));
             },
             ParamType::Long},
            {u"Type",
             Get,
             {},
             [](Self& s, BoundCall&) {
                 if (s.m_folder) return Variant::fromString(u"File folder");
                 String ext = fspath::extensionName(s.m_loc.script);
                 for (auto& c : ext)
                     if (c >= u'a' && c <= u'z') c -= 32;
                 return Variant::fromString(ext.empty() ? String(u"File") : ext + u" File");
             },
             ParamType::String},
            {u"ParentFolder",
             Get,
             {},
             [](Self& s, BoundCall&) {
                 String parent = containerOf(s.m_loc.script);
                 fs::path native = fs::path(s.m_loc.native).parent_path();
                 if (parent.empty() || native == fs::path(s.m_loc.native)) return Variant::nothing();
                 return Variant::fromObject(makeFolder(s.m_np, {parent, native.string()}));
             },
             ParamType::Object},
            {u"Copy",
             Method,
             {byVal(ParamType::String, u"Destination"),
              optional(ParamType::Boolean, Variant::fromBool(true), u"OverWriteFiles")},
             [](Self& s, BoundCall& c) {
                 std::string to = s.m_np(c.string(0));
                 if (s.m_folder) {
                     std::error_code ec;
                     fs::copy(
                         s.m_loc.native, to,
                         fs::copy_options::recursive |
                             (c.boolean(1) ? fs::copy_options::overwrite_existing : fs::copy_options::none),
                         ec);
                     if (ec) throwFsError(ec, ERR_PATH_NOT_FOUND);
                 } else {
                     copyOneFile(s.m_loc.native, to, c.boolean(1));
                 }
                 return Variant();
             }},
            {u"Move",
             Method,
             {byVal(ParamType::String, u"Destination")},
             [](Self& s, BoundCall& c) {
                 String dest = c.string(0);
                 std::string to = s.m_np(dest);
                 moveOne(s.m_loc.native, to);
                 s.m_loc = {dest, to};
                 return Variant();
             }},
            placeholder<Self>(
                u"Drive", Get, {},
                u"Drive of a File or Folder: this system has no drives, every path starts at its one root",
                ParamType::Object),
            {u"Delete",
             Method,
             {optional(ParamType::Boolean, Variant::fromBool(false), u"Force")},
             [](Self& s, BoundCall& c) {
                 deleteOne(s.m_loc.native, c.boolean(0));
                 return Variant();
             }},
        };
    }

    struct stat stat() const {
        struct stat st {};
        if (::stat(m_loc.native.c_str(), &st) != 0)
            throwError(m_folder ? ERR_PATH_NOT_FOUND : ERR_FILE_NOT_FOUND);
        return st;
    }
    // The birth time where the file system records one, else the last change of the contents.
    struct timespec created() const {
        struct statx stx {};
        if (::statx(AT_FDCWD, m_loc.native.c_str(), 0, STATX_BTIME | STATX_MTIME, &stx) != 0)
            throwError(m_folder ? ERR_PATH_NOT_FOUND : ERR_FILE_NOT_FOUND);
        const struct statx_timestamp& t = (stx.stx_mask & STATX_BTIME) ? stx.stx_btime : stx.stx_mtime;
        return {static_cast<time_t>(t.tv_sec), static_cast<long>(t.tv_nsec)};
    }
    Variant size() const {
        return sizeValue(m_folder ? folderSize(m_loc.native) : static_cast<uintmax_t>(stat().st_size));
    }
    void rename(const String& name) {
        if (name.empty() || name.find_first_of(u"\\/:*?\"<>|") != String::npos) throwError(ERR_BAD_FILE_NAME);
        String parent = containerOf(m_loc.script);
        Location to{fspath::buildPath(parent, name),
                    (fs::path(m_loc.native).parent_path() / fs::path(toUtf8(name))).string()};
        moveOne(m_loc.native, to.native);
        m_loc = std::move(to);
    }

    NativePath m_np;
    Location m_loc;
    bool m_folder;
};

IoMode ioMode(int32_t v) {
    if (v != 1 && v != 2 && v != 8) throwError(ERR_INVALID_CALL);
    return static_cast<IoMode>(v);
}

TextFormat textFormat(int32_t v) {
    if (v < -2 || v > 0) throwError(ERR_INVALID_CALL);
    return static_cast<TextFormat>(v);
}

class FileObject : public EntryObject {
public:
    FileObject(NativePath np, Location loc) : EntryObject(std::move(np), std::move(loc), false, table()) {}

private:
    static const MemberTable& table() {
        using enum MemberKind;
        static const MemberTable members(
            u"Path", entryMembers(),
            std::vector<Member<FileObject>>{
                {u"OpenAsTextStream",
                 Method,
                 {optional(ParamType::Long, Variant::fromInt32(1), u"IOMode"),
                  optional(ParamType::Long, Variant::fromInt32(0), u"Format")},
                 [](FileObject& f, BoundCall& c) {
                     return Variant::fromObject(Object(new TextStream(f.m_loc.native, ioMode(c.longValue(0)),
                                                                      true, textFormat(c.longValue(1)))));
                 }},
            });
        return members;
    }
};

class FolderObject : public EntryObject {
public:
    FolderObject(NativePath np, Location loc) : EntryObject(std::move(np), std::move(loc), true, table()) {}

private:
    static const MemberTable& table() {
        using enum MemberKind;
        using Self = FolderObject;
        static const MemberTable members(
            u"Path", entryMembers(),
            std::vector<Member<Self>>{
                {u"Files",
                 Get,
                 {},
                 [](Self& f, BoundCall&) {
                     return Variant::fromObject(Object(new EntryCollection(f.m_np, f.m_loc, false)));
                 },
                 ParamType::Object},
                {u"SubFolders",
                 Get,
                 {},
                 [](Self& f, BoundCall&) {
                     return Variant::fromObject(Object(new EntryCollection(f.m_np, f.m_loc, true)));
                 },
                 ParamType::Object},
                {u"IsRootFolder",
                 Get,
                 {},
                 [](Self& f, BoundCall&) {
                     return Variant::fromBool(fs::path(f.m_loc.native).parent_path() ==
                                              fs::path(f.m_loc.native));
                 },
                 ParamType::Boolean},
                {u"CreateTextFile",
                 Method,
                 {byVal(ParamType::String, u"FileName"),
                  optional(ParamType::Boolean, Variant::fromBool(true), u"Overwrite"),
                  optional(ParamType::Boolean, Variant::fromBool(false), u"Unicode")},
                 [](Self& f, BoundCall& c) {
                     Location file = f.m_loc.child(c.string(0));
                     std::error_code ec;
                     if (!c.boolean(1) && fs::exists(file.native, ec)) throwError(ERR_FILE_EXISTS);
                     return Variant::fromObject(
                         Object(new TextStream(file.native, IoMode::Writing, true,
                                               c.boolean(2) ? TextFormat::Unicode : TextFormat::Ascii)));
                 }},
            });
        return members;
    }
};

Object makeFile(const NativePath& np, Location loc) {
    return Object(new FileObject(np, std::move(loc)));
}

Object makeFolder(const NativePath& np, Location loc) {
    return Object(new FolderObject(np, std::move(loc)));
}

String trimmedPath(const String& p) {
    std::u16string_view v = p;
    while (v.size() > 1 && (v.back() == u'\\' || v.back() == u'/') && v[v.size() - 2] != u':')
        v.remove_suffix(1);
    return String(v);
}

} // namespace

void FileSystemObject::forEachMatch(const String& spec, bool folders, int32_t none,
                                    const std::function<void(const std::string&, const String&)>& fn) const {
    if (!fspath::hasWildcards(spec)) {
        std::string native = m_native(spec);
        std::error_code ec;
        if (folders ? !fs::is_directory(native, ec) : !fs::is_regular_file(native, ec)) throwError(none);
        fn(native, fspath::fileName(spec));
        return;
    }
    String parent = containerOf(spec);
    std::string nativeParent = parent.empty() ? std::string(".") : m_native(parent);
    String pattern = fspath::fileName(spec);
    int matched = 0;
    for (const auto& name : listNames(nativeParent, folders))
        if (fspath::wildcardMatch(pattern, name)) {
            ++matched;
            fn((fs::path(nativeParent) / fs::path(toUtf8(name))).string(), name);
        }
    if (!matched) throwError(none);
}

std::string FileSystemObject::target(const String& dest, const String& name, bool many) const {
    std::string native = m_native(dest);
    std::error_code ec;
    bool intoFolder =
        !dest.empty() && (dest.back() == u'\\' || dest.back() == u'/' || fs::is_directory(native, ec));
    if (many && !intoFolder) throwError(ERR_PATH_NOT_FOUND);
    return intoFolder ? (fs::path(native) / fs::path(toUtf8(name))).string() : native;
}

namespace {

using Fso = FileSystemObject;

// The path-text members: one String in, one String out.
template <String (*Fn)(std::u16string_view)> Member<Fso> pathText(const char16_t* name) {
    return {name, MemberKind::Method, {byVal(ParamType::String, u"Path")}, [](Fso&, BoundCall& c) {
                return Variant::fromString(Fn(c.string(0)));
            }};
}

} // namespace

const MemberTable& FileSystemObject::table() {
    using enum MemberKind;
    const Param path = byVal(ParamType::String, u"Path");
    const Param source = byVal(ParamType::String, u"Source");
    const Param destination = byVal(ParamType::String, u"Destination");
    const Param overwrite = optional(ParamType::Boolean, Variant::fromBool(true), u"OverWriteFiles");
    const Param force = optional(ParamType::Boolean, Variant::fromBool(false), u"Force");
    static const MemberTable members(
        nullptr,
        std::vector<Member<Fso>>{
            {u"FileExists",
             Method,
             {path},
             [](Fso& f, BoundCall& c) {
                 std::error_code ec;
                 return Variant::fromBool(fs::is_regular_file(f.m_native(c.string(0)), ec));
             }},
            {u"FolderExists",
             Method,
             {path},
             [](Fso& f, BoundCall& c) {
                 std::error_code ec;
                 return Variant::fromBool(fs::is_directory(f.m_native(c.string(0)), ec));
             }},
            {u"CreateFolder",
             Method,
             {path},
             [](Fso& f, BoundCall& c) {
                 String p = trimmedPath(c.string(0));
                 std::string native = f.m_native(p);
                 std::error_code ec;
                 if (fs::exists(native, ec)) throwError(ERR_FILE_EXISTS);
                 fs::create_directory(native, ec);
                 if (ec) throwFsError(ec, ERR_PATH_NOT_FOUND);
                 return Variant::fromObject(makeFolder(f.m_native, {p, native}));
             }},
            {u"DeleteFile",
             Method,
             {path, force},
             [](Fso& f, BoundCall& c) {
                 bool forced = c.boolean(1);
                 f.forEachMatch(
                     c.string(0), false, ERR_FILE_NOT_FOUND,
                     [forced](const std::string& native, const String&) { deleteOne(native, forced); });
                 return Variant();
             }},
            {u"DeleteFolder",
             Method,
             {path, force},
             [](Fso& f, BoundCall& c) {
                 bool forced = c.boolean(1);
                 f.forEachMatch(
                     trimmedPath(c.string(0)), true, ERR_PATH_NOT_FOUND,
                     [forced](const std::string& native, const String&) { deleteOne(native, forced); });
                 return Variant();
             }},
            {u"CopyFile",
             Method,
             {source, destination, overwrite},
             [](Fso& f, BoundCall& c) {
                 String dest = c.string(1);
                 bool replace = c.boolean(2), many = fspath::hasWildcards(c.string(0));
                 f.forEachMatch(c.string(0), false, ERR_FILE_NOT_FOUND,
                                [&](const std::string& native, const String& name) {
                                    copyOneFile(native, f.target(dest, name, many), replace);
                                });
                 return Variant();
             }},
            {u"MoveFile",
             Method,
             {source, destination},
             [](Fso& f, BoundCall& c) {
                 String dest = c.string(1);
                 bool many = fspath::hasWildcards(c.string(0));
                 f.forEachMatch(c.string(0), false, ERR_FILE_NOT_FOUND,
                                [&](const std::string& native, const String& name) {
                                    moveOne(native, f.target(dest, name, many));
                                });
                 return Variant();
             }},
            {u"CopyFolder",
             Method,
             {source, destination, overwrite},
             [](Fso& f, BoundCall& c) {
                 String dest = c.string(1);
                 bool many = fspath::hasWildcards(c.string(0));
                 auto options =
                     fs::copy_options::recursive |
                     (c.boolean(2) ? fs::copy_options::overwrite_existing : fs::copy_options::none);
                 f.forEachMatch(trimmedPath(c.string(0)), true, ERR_PATH_NOT_FOUND,
                                [&](const std::string& native, const String& name) {
                                    std::error_code ec;
                                    std::string to = f.target(dest, name, many);
                                    if ((options & fs::copy_options::overwrite_existing) ==
                                            fs::copy_options::none &&
                                        fs::exists(to, ec))
                                        throwError(ERR_FILE_EXISTS);
                                    fs::copy(native, to, options, ec);
                                    if (ec) throwFsError(ec, ERR_PATH_NOT_FOUND);
                                });
                 return Variant();
             }},
            {u"MoveFolder",
             Method,
             {source, destination},
             [](Fso& f, BoundCall& c) {
                 String dest = c.string(1);
                 bool many = fspath::hasWildcards(c.string(0));
                 f.forEachMatch(trimmedPath(c.string(0)), true, ERR_PATH_NOT_FOUND,
                                [&](const std::string& native, const String& name) {
                                    moveOne(native, f.target(dest, name, many));
                                });
                 return Variant();
             }},
            {u"GetFile",
             Method,
             {path},
             [](Fso& f, BoundCall& c) {
                 std::string native = f.m_native(c.string(0));
                 std::error_code ec;
                 if (!fs::is_regular_file(native, ec)) throwError(ERR_FILE_NOT_FOUND);
                 return Variant::fromObject(makeFile(f.m_native, {c.string(0), native}));
             }},
            {u"GetFolder",
             Method,
             {path},
             [](Fso& f, BoundCall& c) {
                 String p = trimmedPath(c.string(0));
                 std::string native = f.m_native(p);
                 std::error_code ec;
                 if (!fs::is_directory(native, ec)) throwError(ERR_PATH_NOT_FOUND);
                 return Variant::fromObject(makeFolder(f.m_native, {p, native}));
             }},
            pathText<fspath::fileName>(u"GetFileName"),
            pathText<fspath::baseName>(u"GetBaseName"),
            pathText<fspath::extensionName>(u"GetExtensionName"),
            pathText<fspath::driveName>(u"GetDriveName"),
            pathText<fspath::parentFolder>(u"GetParentFolderName"),
            {u"BuildPath",
             Method,
             {path, byVal(ParamType::String, u"Name")},
             [](Fso&, BoundCall& c) {
                 return Variant::fromString(fspath::buildPath(c.string(0), c.string(1)));
             }},
            {u"GetAbsolutePathName",
             Method,
             {path},
             [](Fso& f, BoundCall& c) {
                 // The native absolute path, written with the script's separator.
                 std::error_code ec;
                 String p = fromUtf8(fs::absolute(f.m_native(c.string(0)), ec).lexically_normal().string());
                 if (fspath::separatorOf(c.string(0)) == u'\\' && !c.string(0).empty())
                     std::replace(p.begin(), p.end(), u'/', u'\\');
                 return Variant::fromString(trimmedPath(p));
             }},
            // 0 (the system's own folder) and 1 (its programs) have no exact counterpart here: they map
            // to /usr and /usr/bin, which hold what scripts look for there. 2 is the temporary folder.
            {u"GetSpecialFolder",
             Method,
             {byVal(ParamType::Long, u"SpecialFolder")},
             [](Fso& f, BoundCall& c) {
                 std::error_code ec;
                 std::string native;
                 switch (c.longValue(0)) {
                 case 0: native = "/usr"; break;
                 case 1: native = "/usr/bin"; break;
                 case 2: native = fs::temp_directory_path(ec).string(); break;
                 default: throwError(ERR_INVALID_CALL);
                 }
                 if (ec || !fs::is_directory(native, ec)) throwError(ERR_PATH_NOT_FOUND);
                 return Variant::fromObject(makeFolder(f.m_native, {trimmedPath(fromUtf8(native)), native}));
             }},
            // The process's own streams. Standard input is read whole when opened, as files are.
            {u"GetStandardStream",
             Method,
             {byVal(ParamType::Long, u"StandardStreamType"),
              optional(ParamType::Boolean, Variant::missing(), u"Unicode")},
             [](Fso&, BoundCall& c) {
                 switch (c.longValue(0)) {
                 case 0:
                     return Variant::fromObject(
                         Object(new TextStream("/dev/stdin", IoMode::Reading, false, TextFormat::Ascii)));
                 case 1: return Variant::fromObject(Object(new TextStream(stdout)));
                 case 2: return Variant::fromObject(Object(new TextStream(stderr)));
                 default: throwError(ERR_INVALID_CALL);
                 }
             }},
            {u"GetTempName",
             Method,
             {},
             [](Fso&, BoundCall&) {
                 static std::mt19937 gen{std::random_device{}()};
                 static const char16_t* hex = u"0123456789ABCDEF";
                 String name = u"rad";
                 for (int i = 0; i < 5; ++i)
                     name.push_back(hex[gen() % 16]);
                 return Variant::fromString(name + u".tmp");
             }},
            {u"OpenTextFile",
             Method,
             {path, optional(ParamType::Long, Variant::fromInt32(1), u"IOMode"),
              optional(ParamType::Boolean, Variant::fromBool(false), u"Create"),
              optional(ParamType::Long, Variant::fromInt32(0), u"Format")},
             [](Fso& f, BoundCall& c) {
                 return Variant::fromObject(
                     Object(new TextStream(f.m_native(c.string(0)), ioMode(c.longValue(1)), c.boolean(2),
                                           textFormat(c.longValue(3)))));
             }},
            {u"CreateTextFile",
             Method,
             {path, optional(ParamType::Boolean, Variant::fromBool(true), u"Overwrite"),
              optional(ParamType::Boolean, Variant::fromBool(false), u"Unicode")},
             [](Fso& f, BoundCall& c) {
                 std::string native = f.m_native(c.string(0));
                 std::error_code ec;
                 if (!c.boolean(1) && fs::exists(native, ec)) throwError(ERR_FILE_EXISTS);
                 return Variant::fromObject(Object(new TextStream(
                     native, IoMode::Writing, true, c.boolean(2) ? TextFormat::Unicode : TextFormat::Ascii)));
             }},
            // Listed by scripts written for drive-letter systems; there are no drive objects here.
            placeholder<Fso>(
                u"Drives", Get, {},
                u"FileSystemObject.Drives: this system has no drives, every path starts at its one root",
                ParamType::Object),
            placeholder<Fso>(
                u"GetDrive", Method, {byVal(ParamType::String, u"DriveSpec")},
                u"FileSystemObject.GetDrive: this system has no drives, every path starts at its one root"),
            placeholder<Fso>(u"DriveExists", Method, {byVal(ParamType::String, u"DriveSpec")},
                             u"FileSystemObject.DriveExists: this system has no drives, every path starts at "
                             u"its one root"),
            placeholder<Fso>(u"GetFileVersion", Method, {path},
                             u"FileSystemObject.GetFileVersion: files here carry no version resource"),
        });
    return members;
}

FileSystemObject::FileSystemObject(NativePath toNative)
    : BoundObject(u"FileSystemObject", table()), m_native(std::move(toNative)) {}

Object newFileSystemObject(Engine& engine) {
    Engine* e = &engine;
    return Object(new FileSystemObject([e](const String& p) { return e->mapPath(p); }));
}

} // namespace vbs
