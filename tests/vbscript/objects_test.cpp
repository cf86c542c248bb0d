// The standard objects (RegExp, Dictionary, FileSystemObject, TextStream) driven through their
// late-bound interface, independent of the compiler.
#include "vbscript/engine.h"
#include "vbscript/errors.h"
#include "vbscript/filesystem.h"
#include "vbscript/standardobjects.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

using namespace vbs;

namespace {

Variant str(const char* s) {
    return Variant::fromString(fromUtf8(s));
}

Variant call(const Object& o, const char16_t* name, std::vector<Variant> args = {}) {
    return invokeByName(*o, name, InvokeKind::Method, std::move(args));
}

void let(const Object& o, const char16_t* name, std::vector<Variant> args) {
    invokeByName(*o, name, InvokeKind::PropertyLet, std::move(args));
}

std::string text(const Variant& v) {
    return toUtf8(toStringLoose(v));
}

// For Each's element list of a collection object.
std::vector<Variant> elements(const Object& o) {
    return o->newEnum().value();
}

// The error number a call raises, or 0.
template <class F> int32_t errorOf(F&& f) {
    try {
        f();
    } catch (const ScriptError& e) {
        return e.number();
    }
    return 0;
}

Object regExp(const char* pattern, const char* flags) {
    Object re = newRegExp();
    let(re, u"Pattern", {str(pattern)});
    std::string f = flags;
    let(re, u"Global", {Variant::fromBool(f.find('g') != std::string::npos)});
    let(re, u"IgnoreCase", {Variant::fromBool(f.find('i') != std::string::npos)});
    let(re, u"Multiline", {Variant::fromBool(f.find('m') != std::string::npos)});
    return re;
}

// "value@index" for every match, sub-matches in brackets ("<>" for an unset group).
std::string describeMatches(const Object& re, const char* subject) {
    Object matches = call(re, u"Execute", {str(subject)}).objectValue();
    std::string out;
    for (const Variant& m : elements(matches)) {
        const Object& mo = m.objectValue();
        out += text(call(mo, u"Value")) + "@" + text(call(mo, u"FirstIndex"));
        Object subs = call(mo, u"SubMatches").objectValue();
        for (const Variant& s : elements(subs))
            out += s.isEmpty() ? "[<>]" : "[" + text(s) + "]";
        out += " ";
    }
    return out;
}

TEST(RegExp, MatchesFollowTheJavaScriptDialect) {
    struct Case {
        const char* pattern;
        const char* flags;
        const char* subject;
        const char* expected;
    } cases[] = {
        {"\\d+", "", "a12b345", "12@1 "},
        {"\\d+", "g", "a12b345", "12@1 345@4 "},
        {"ab", "gi", "AB ab aB", "AB@0 ab@3 aB@6 "},
        // Empty matches advance by one character and are reported at every position.
        {"x*", "g", "axx", "@0 xx@1 @3 "},
        // "$" is the end of the text only, unless Multiline.
        {"b$", "g", "ab\nab", "b@4 "},
        {"b$", "gm", "ab\nab", "b@1 b@4 "},
        {"^a", "gm", "ab\nab", "a@0 a@3 "},
        {"b$", "gm", "ab\r\nab", "b@1 b@5 "},
        // "." stops at LF only.
        {"a.b", "g", "a\rb a\nb", "a\rb@0 "},
        {"\\u0041\\x42", "", "zAB", "AB@1 "},
        {"[^]", "", "\n", "\n@0 "},
        // An unset group is Empty; a backreference to it matches nothing.
        {"(a)|(b)\\1", "g", "ab", "a@0[a][<>] b@1[<>][b] "},
        {"(\\w+)@(\\w+)\\.com", "g", "x jo@ex.com, al@b.com", "jo@ex.com@2[jo][ex] al@b.com@13[al][b] "},
        {"z", "g", "abc", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        Object re = regExp(c.pattern, c.flags);
        EXPECT_EQ(describeMatches(re, c.subject), c.expected);
        EXPECT_EQ(call(re, u"Test", {str(c.subject)}).boolValue(), *c.expected != 0);
    }
}

TEST(RegExp, ReplaceExpandsDollarReferences) {
    struct Case {
        const char* pattern;
        const char* flags;
        const char* subject;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"(\\w+) (\\w+)", "", "john smith", "$2, $1", "smith, john"},
        {"o", "g", "foo boo", "0", "f00 b00"},
        {"o", "", "foo", "[$&]", "f[o]o"},
        {"b", "", "abc", "$`|$'", "aa|cc"},
        {"a", "g", "aa", "$$", "$$"},
        // $10 with one group is $1 followed by "0"; $5 without a group 5 stays literal.
        {"(a)", "", "a", "$10$5", "a0$5"},
        {"(a)|(b)", "g", "ab", "<$2>", "<><b>"},
        {"x*", "g", "ab", "-", "-a-b-"},
        {"nomatch", "g", "same", "x", "same"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(text(call(regExp(c.pattern, c.flags), u"Replace", {str(c.subject), str(c.replacement)})),
                  c.expected);
    }
}

TEST(RegExp, PatternErrorsAndRunawayBacktrackingRaiseErrors) {
    struct Case {
        const char* pattern;
        int32_t error;
    } cases[] = {{"(a", 5020}, {"[a", 5019}, {"*a", 5018}, {"[z-a]", 5021}, {"a)", 5017}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(errorOf([&] { call(regExp(c.pattern, ""), u"Test", {str("a")}); }), c.error);
    }
    // A pattern error is raised on use, not on assignment, and a corrected pattern works again.
    Object re = regExp("(", "");
    EXPECT_EQ(errorOf([&] { call(re, u"Execute", {str("x")}); }), 5020);
    let(re, u"Pattern", {str("x")});
    EXPECT_TRUE(call(re, u"Test", {str("x")}).boolValue());

    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(errorOf([&] {
                  call(regExp("(a|aa)+$", ""), u"Test", {str(std::string(60, 'a').append("b").c_str())});
              }),
              ERR_OUT_OF_STACK);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(RegExp, MatchCollectionsIndexAndDefaultMembers) {
    Object matches = call(regExp("(\\d)(x)?", "g"), u"Execute", {str("1x 2")}).objectValue();
    EXPECT_EQ(matches->typeName(), u"IMatchCollection2");
    EXPECT_EQ(call(matches, u"Count").int32Value(), 2);
    std::vector<ArgSlot> index(1, ArgSlot(Variant::fromInt16(1)));
    Object second = matches->invoke(DISPID_VALUE, InvokeKind::PropertyGet, index).objectValue();
    EXPECT_EQ(text(second->invoke(DISPID_VALUE, InvokeKind::PropertyGet, {})), "2");
    EXPECT_EQ(call(second, u"Length").int32Value(), 1);
    Object subs = call(second, u"SubMatches").objectValue();
    EXPECT_EQ(call(subs, u"Count").int32Value(), 2);
    EXPECT_TRUE(call(subs, u"Item", {Variant::fromInt32(1)}).isEmpty());
    EXPECT_EQ(errorOf([&] { call(matches, u"Item", {Variant::fromInt32(2)}); }), ERR_INVALID_CALL);
    EXPECT_EQ(newRegExp()->typeName(), u"IRegExp2");
}

TEST(Dictionary, KeysFollowVariantIdentityRules) {
    Object d = newDictionary();
    call(d, u"Add", {Variant::fromInt16(1), str("int")});
    // 1, 1& and 1.0 are one key; "1" and True are others.
    EXPECT_EQ(errorOf([&] { call(d, u"Add", {Variant::fromDouble(1.0), str("dbl")}); }), ERR_KEY_EXISTS);
    EXPECT_TRUE(call(d, u"Exists", {Variant::fromInt32(1)}).boolValue());
    EXPECT_FALSE(call(d, u"Exists", {str("1")}).boolValue());
    EXPECT_FALSE(call(d, u"Exists", {Variant::fromBool(true)}).boolValue());
    call(d, u"Add", {str("Key"), str("binary")});
    EXPECT_FALSE(call(d, u"Exists", {str("KEY")}).boolValue());
    // Objects are keys by identity.
    Object other = newDictionary();
    call(d, u"Add", {Variant::fromObject(other), str("obj")});
    EXPECT_TRUE(call(d, u"Exists", {Variant::fromObject(other)}).boolValue());
    EXPECT_FALSE(call(d, u"Exists", {Variant::fromObject(newDictionary())}).boolValue());

    // Text compare may be chosen only while the dictionary is empty.
    EXPECT_EQ(errorOf([&] { let(d, u"CompareMode", {Variant::fromInt32(1)}); }), ERR_INVALID_CALL);
    Object t = newDictionary();
    let(t, u"CompareMode", {Variant::fromInt32(1)});
    call(t, u"Add", {str("Straße"), Variant::fromInt16(1)});
    EXPECT_TRUE(call(t, u"Exists", {str("STRAßE")}).boolValue());
    EXPECT_EQ(errorOf([&] { call(t, u"Add", {str("straße"), Variant()}); }), ERR_KEY_EXISTS);
}

TEST(Dictionary, ItemKeyRemoveAndOrder) {
    Object d = newDictionary();
    for (int i = 0; i < 100; ++i)
        let(d, u"Item", {Variant::fromInt32(i), Variant::fromInt32(i * 10)});
    // Removing most entries compacts the storage; order and lookups survive it.
    for (int i = 0; i < 100; ++i)
        if (i % 10 != 0) call(d, u"Remove", {Variant::fromInt32(i)});
    let(d, u"Key", {Variant::fromInt32(50), str("fifty")});
    EXPECT_EQ(errorOf([&] {
                  let(d, u"Key", {Variant::fromInt32(50), Variant::fromInt32(60)});
              }),
              ERR_ELEMENT_NOT_FOUND);
    EXPECT_EQ(errorOf([&] {
                  let(d, u"Key", {Variant::fromInt32(60), Variant::fromInt32(70)});
              }),
              ERR_KEY_EXISTS);
    EXPECT_EQ(errorOf([&] { call(d, u"Remove", {Variant::fromInt32(5)}); }), ERR_ELEMENT_NOT_FOUND);
    std::string order;
    for (const Variant& k : elements(d))
        order += text(k) + "=" + text(call(d, u"Item", {k})) + " ";
    EXPECT_EQ(order, "0=0 10=100 20=200 30=300 40=400 fifty=500 60=600 70=700 80=800 90=900 ");

    // Reading a missing Item adds it as Empty.
    EXPECT_TRUE(call(d, u"Item", {str("new")}).isEmpty());
    EXPECT_EQ(call(d, u"Count").int32Value(), 11);
    Variant items = call(d, u"Items");
    ASSERT_TRUE(items.isArray());
    EXPECT_EQ(items.arrayValue()->upper[0], 10);
    call(d, u"RemoveAll");
    EXPECT_EQ(call(d, u"Keys").arrayValue()->upper[0], -1);
}

TEST(FsPath, TextHelpers) {
    struct Case {
        const char* path;
        const char* name;
        const char* base;
        const char* ext;
        const char* parent;
    } cases[] = {
        {"c:\\a\\b.txt", "b.txt", "b", "txt", "c:\\a"},
        {"c:\\a\\", "a", "a", "", "c:\\"},
        {"\\home\\me\\x.tar.gz", "x.tar.gz", "x.tar", "gz", "\\home\\me"},
        {"/usr/lib", "lib", "lib", "", "/usr"},
        {"\\a", "a", "a", "", ""},
        {"c:\\", "", "", "", ""},
        {"\\\\srv\\share\\x", "x", "x", "", "\\\\srv\\share"},
        {"\\", "", "", "", ""},
        {"name", "name", "name", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        String p = fromUtf8(c.path);
        EXPECT_EQ(toUtf8(fspath::fileName(p)), c.name);
        EXPECT_EQ(toUtf8(fspath::baseName(p)), c.base);
        EXPECT_EQ(toUtf8(fspath::extensionName(p)), c.ext);
        EXPECT_EQ(toUtf8(fspath::parentFolder(p)), c.parent);
    }
    EXPECT_EQ(fspath::buildPath(u"c:\\a", u"b"), u"c:\\a\\b");
    EXPECT_EQ(fspath::buildPath(u"c:\\a\\", u"\\b"), u"c:\\a\\b");
    EXPECT_EQ(fspath::buildPath(u"/tmp", u"b"), u"/tmp/b");
    EXPECT_TRUE(fspath::wildcardMatch(u"*.TXT", u"a.txt"));
    EXPECT_TRUE(fspath::wildcardMatch(u"a?c*", u"abcdef"));
    EXPECT_FALSE(fspath::wildcardMatch(u"*.txt", u"a.txt.bak"));
}

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("qv-fso-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        // Scripts use "\" paths; the mapper turns them into native ones, as the program's does.
        m_engine.setPathMapper([](const String& p) {
            std::string s = toUtf8(p);
            std::replace(s.begin(), s.end(), '\\', '/');
            return s;
        });
        m_fso = m_engine.createObject(u"Scripting.FileSystemObject");
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    // The script form of a path in the test folder.
    Variant path(const char* name) const {
        std::string s = (m_dir / name).string();
        std::replace(s.begin(), s.end(), '/', '\\');
        return str(s.c_str());
    }

    std::filesystem::path m_dir;
    Engine m_engine;
    Object m_fso;
};

TEST_F(FileSystemTest, TextStreamReadsLinesWithPositions) {
    Object w = call(m_fso, u"CreateTextFile", {path("a.txt")}).objectValue();
    call(w, u"WriteLine", {str("first")});
    call(w, u"Write", {str("sec\nond")});
    call(w, u"WriteBlankLines", {Variant::fromInt16(1)});
    EXPECT_EQ(call(w, u"Line").int32Value(), 4);
    EXPECT_EQ(errorOf([&] { call(w, u"ReadLine"); }), ERR_BAD_FILE_MODE);
    call(w, u"Close");
    std::ifstream raw(m_dir / "a.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(raw), {}), "first\r\nsec\nond\r\n");

    Object r = call(m_fso, u"OpenTextFile", {path("a.txt")}).objectValue();
    EXPECT_EQ(text(call(r, u"Read", {Variant::fromInt16(2)})), "fi");
    EXPECT_EQ(call(r, u"Column").int32Value(), 3);
    EXPECT_EQ(text(call(r, u"ReadLine")), "rst");
    call(r, u"Skip", {Variant::fromInt16(3)});
    EXPECT_TRUE(call(r, u"AtEndOfLine").boolValue());
    call(r, u"SkipLine");
    EXPECT_EQ(call(r, u"Line").int32Value(), 3);
    EXPECT_EQ(text(call(r, u"ReadAll")), "ond\r\n");
    EXPECT_TRUE(call(r, u"AtEndOfStream").boolValue());
    EXPECT_EQ(errorOf([&] { call(r, u"ReadLine"); }), ERR_INPUT_PAST_END);
    EXPECT_EQ(errorOf([&] { call(r, u"Write", {str("x")}); }), ERR_BAD_FILE_MODE);
}

TEST_F(FileSystemTest, OpenModesFormatsAndErrors) {
    EXPECT_EQ(errorOf([&] { call(m_fso, u"OpenTextFile", {path("none.txt")}); }), ERR_FILE_NOT_FOUND);
    EXPECT_EQ(errorOf([&] { call(m_fso, u"CreateTextFile", {path("no\\such\\x.txt")}); }),
              ERR_PATH_NOT_FOUND);
    EXPECT_EQ(errorOf([&] {
                  call(m_fso, u"OpenTextFile", {path("x"), Variant::fromInt16(3)});
              }),
              ERR_INVALID_CALL);

    // Unicode text round-trips, and appending continues the file.
    Object w =
        call(m_fso, u"CreateTextFile", {path("u.txt"), Variant::fromBool(true), Variant::fromBool(true)})
            .objectValue();
    call(w, u"Write", {Variant::fromString(u"\u00e9\u4e2d")});
    call(w, u"Close");
    Object a = call(m_fso, u"OpenTextFile",
                    {path("u.txt"), Variant::fromInt16(8), Variant::fromBool(false), Variant::fromInt16(-1)})
                   .objectValue();
    call(a, u"Write", {str("z")});
    call(a, u"Close");
    EXPECT_EQ(std::filesystem::file_size(m_dir / "u.txt"), 8u);
    Object r = call(m_fso, u"OpenTextFile", {path("u.txt")}).objectValue();
    EXPECT_EQ(toStringLoose(call(r, u"ReadAll")), u"\u00e9\u4e2dz");

    EXPECT_EQ(errorOf([&] {
                  call(m_fso, u"CreateTextFile", {path("u.txt"), Variant::fromBool(false)});
              }),
              ERR_FILE_EXISTS);
    // ReadAll of an empty file is past its end.
    call(call(m_fso, u"CreateTextFile", {path("e.txt")}).objectValue(), u"Close");
    Object e = call(m_fso, u"OpenTextFile", {path("e.txt")}).objectValue();
    EXPECT_TRUE(call(e, u"AtEndOfStream").boolValue());
    EXPECT_EQ(errorOf([&] { call(e, u"ReadAll"); }), ERR_INPUT_PAST_END);
}

TEST_F(FileSystemTest, FolderListingsAndWildcardOperations) {
    Object sub = call(m_fso, u"CreateFolder", {path("sub")}).objectValue();
    EXPECT_EQ(errorOf([&] { call(m_fso, u"CreateFolder", {path("sub")}); }), ERR_FILE_EXISTS);
    for (const char* n : {"b.txt", "A.txt", "c.log"})
        call(call(m_fso, u"CreateTextFile", {path(n)}).objectValue(), u"Close");
    Object folder = call(m_fso, u"GetFolder", {path("")}).objectValue();
    std::string names;
    for (const Variant& f : elements(call(folder, u"Files").objectValue()))
        names += text(call(f.objectValue(), u"Name")) + " ";
    EXPECT_EQ(names, "A.txt b.txt c.log ");
    EXPECT_EQ(call(call(folder, u"SubFolders").objectValue(), u"Count").int32Value(), 1);
    EXPECT_EQ(text(call(sub, u"Path")), text(path("sub")));
    EXPECT_EQ(text(call(call(sub, u"ParentFolder").objectValue(), u"Name")), m_dir.filename().string());

    call(m_fso, u"CopyFile", {path("*.txt"), path("sub\\")});
    EXPECT_EQ(errorOf([&] {
                  call(m_fso, u"CopyFile", {path("c.log"), path("sub\\b.txt"), Variant::fromBool(false)});
              }),
              ERR_FILE_EXISTS);
    EXPECT_TRUE(call(m_fso, u"FileExists", {path("sub\\A.txt")}).boolValue());
    call(m_fso, u"DeleteFile", {path("*.TXT")});
    EXPECT_FALSE(call(m_fso, u"FileExists", {path("b.txt")}).boolValue());
    EXPECT_TRUE(call(m_fso, u"FileExists", {path("c.log")}).boolValue());
    EXPECT_EQ(errorOf([&] { call(m_fso, u"DeleteFile", {path("*.txt")}); }), ERR_FILE_NOT_FOUND);
    call(m_fso, u"MoveFile", {path("c.log"), path("sub\\d.log")});
    Object f = call(m_fso, u"GetFile", {path("sub\\d.log")}).objectValue();
    let(f, u"Name", {str("e.log")});
    EXPECT_EQ(text(call(f, u"Path")), text(path("sub\\e.log")));
    EXPECT_EQ(call(f, u"Size").int32Value(), 0);
    EXPECT_EQ(errorOf([&] { call(m_fso, u"GetFile", {path("sub\\d.log")}); }), ERR_FILE_NOT_FOUND);
    call(m_fso, u"DeleteFolder", {path("sub")});
    Object temp = call(m_fso, u"GetSpecialFolder", {Variant::fromInt16(2)}).objectValue();
    EXPECT_TRUE(
        std::filesystem::equivalent(text(call(temp, u"Path")), std::filesystem::temp_directory_path()));
    EXPECT_EQ(text(call(call(m_fso, u"GetSpecialFolder", {Variant::fromInt16(1)}).objectValue(), u"Path")),
              "/usr/bin");
    EXPECT_EQ(errorOf([&] { call(m_fso, u"GetSpecialFolder", {Variant::fromInt16(3)}); }), ERR_INVALID_CALL);
    EXPECT_FALSE(call(m_fso, u"FolderExists", {path("sub")}).boolValue());
}

// DateCreated is the birth time where the file system keeps one, not the last change of the contents.
TEST_F(FileSystemTest, DateCreatedIsTheBirthTimeNotTheModificationTime) {
    std::ofstream(m_dir / "old.txt") << "x";
    std::filesystem::last_write_time(m_dir / "old.txt", std::filesystem::file_time_type::clock::now() -
                                                            std::chrono::hours(24 * 365));
    struct statx stx {};
    ASSERT_EQ(::statx(AT_FDCWD, (m_dir / "old.txt").c_str(), 0, STATX_BTIME, &stx), 0);
    const Object file = call(m_fso, u"GetFile", {path("old.txt")}).objectValue();
    const double created = call(file, u"DateCreated").doubleValue();
    const double modified = call(file, u"DateLastModified").doubleValue();
    if (!(stx.stx_mask & STATX_BTIME)) GTEST_SKIP() << "the test folder's file system keeps no birth times";
    EXPECT_GT(created - modified, 364.0);
}

// Members scripts written for drive-letter systems reach, which this system cannot have: each raises
// 445 naming itself, after the usual argument checks, instead of answering something made up.
TEST_F(FileSystemTest, PlaceholderMembersRaiseNotSupportedNamingThemselves) {
    std::ofstream(m_dir / "a.txt") << "x";
    const Object file = call(m_fso, u"GetFile", {path("a.txt")}).objectValue();
    const Object folder = call(m_fso, u"GetFolder", {path("")}).objectValue();
    struct Case {
        const Object& object;
        const char16_t* member;
        std::vector<Variant> args;
        const char* named;
    } cases[] = {
        {m_fso, u"Drives", {}, "FileSystemObject.Drives"},
        {m_fso, u"GetDrive", {str("c:")}, "FileSystemObject.GetDrive"},
        {m_fso, u"DriveExists", {str("c:")}, "FileSystemObject.DriveExists"},
        {m_fso, u"GetFileVersion", {path("a.txt")}, "FileSystemObject.GetFileVersion"},
        {file, u"Drive", {}, "Drive of a File or Folder"},
        {folder, u"Drive", {}, "Drive of a File or Folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toUtf8(c.member));
        try {
            call(c.object, c.member, c.args);
            ADD_FAILURE() << "no error";
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.number(), ERR_NOT_SUPPORTED);
            EXPECT_EQ(toUtf8(e.description())
                          .rfind("Object doesn't support this action: " + std::string(c.named), 0),
                      0u)
                << toUtf8(e.description());
        }
    }
    EXPECT_EQ(errorOf([&] { call(m_fso, u"GetDrive"); }), ERR_WRONG_ARGS);
}

TEST(StandardObjects, CreateObjectNamesAndFileSystemSwitch) {
    Engine engine;
    EXPECT_EQ(engine.createObject(u"scripting.dictionary")->typeName(), u"Dictionary");
    EXPECT_EQ(engine.createObject(u"VBScript.RegExp")->typeName(), u"IRegExp2");
    EXPECT_EQ(engine.createObject(u"Scripting.FileSystemObject")->typeName(), u"FileSystemObject");
    engine.setFileSystemEnabled(false);
    EXPECT_EQ(errorOf([&] { engine.createObject(u"Scripting.FileSystemObject"); }), ERR_CANT_CREATE);
    EXPECT_EQ(errorOf([&] { engine.createObject(u"WScript.Shell"); }), ERR_CANT_CREATE);
}

} // namespace
