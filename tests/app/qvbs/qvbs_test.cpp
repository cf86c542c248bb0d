// qvbs as a process: the script cases under tests/vbscript/scripts/qvbs (stdout in .out, stderr in
// .err, exit status in .status), and runs of several files in one engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct RunResult {
    std::string out;
    std::string err;
    int status = -1;
};

// Runs qvbs in `dir` with the given arguments, stdin from `input` (/dev/null when empty).
RunResult runQvbs(const fs::path& dir, const std::vector<std::string>& args, const fs::path& scratch,
                  const std::string& input = std::string()) {
    std::string cmd = "cd " + quote(dir.string()) + " && " + quote(QVBS_PATH);
    for (const auto& a : args)
        cmd += " " + quote(a);
    std::string in = "/dev/null";
    if (!input.empty()) {
        in = (scratch / "stdin").string();
        std::ofstream(in, std::ios::binary) << input;
    }
    cmd += " <" + quote(in) + " >" + quote((scratch / "stdout").string()) + " 2>" +
           quote((scratch / "stderr").string());
    int rc = std::system(cmd.c_str());
    RunResult r;
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = readFile(scratch / "stdout");
    r.err = readFile(scratch / "stderr");
    return r;
}

class QvbsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("qvbs-test-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "files");
        fs::create_directories(m_dir / "scratch");
    }
    void TearDown() override { fs::remove_all(m_dir); }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(m_dir / "files" / name, std::ios::binary) << text;
    }
    RunResult run(const std::vector<std::string>& args, const std::string& input = std::string()) {
        return runQvbs(m_dir / "files", args, m_dir / "scratch", input);
    }

    fs::path m_dir;
};

TEST_F(QvbsTest, ScriptCasesMatchTheirExpectedOutput) {
    std::vector<fs::path> cases;
    for (const auto& e : fs::directory_iterator(QVBS_CASES))
        if (e.path().extension() == ".vbs") cases.push_back(e.path());
    ASSERT_FALSE(cases.empty());
    for (const auto& vbs : cases) {
        SCOPED_TRACE(vbs.filename().string());
        fs::path work = m_dir / "files" / vbs.stem();
        fs::create_directories(work);
        // Every case gets a fresh folder of its own as its first argument.
        RunResult r = runQvbs(vbs.parent_path(), {vbs.filename().string(), "--", work.string(), "b", "c"},
                              m_dir / "scratch");
        auto expected = [&](const char* ext) {
            fs::path p = fs::path(vbs).replace_extension(ext);
            return fs::exists(p) ? readFile(p) : std::string();
        };
        std::string status = expected(".status");
        EXPECT_EQ(r.out, expected(".out"));
        EXPECT_EQ(r.err, expected(".err"));
        EXPECT_EQ(r.status, status.empty() ? 0 : std::stoi(status));
    }
}

TEST_F(QvbsTest, FilesShareGlobalsButEachFailsOnItsOwn) {
    write("a.vbs", "Option Explicit\r\nDim shared\r\nshared = 41\r\nFunction Next1(n)\r\nNext1 = n + "
                   "1\r\nEnd Function\r\n");
    // A compile error runs nothing of its file, not even the lines before it.
    write("b.vbs", "WScript.Echo \"b runs\"\r\nIf Then\r\n");
    // Option Explicit of a.vbs does not reach c.vbs; a run-time error ends c.vbs only.
    write("c.vbs",
          "undeclared = Next1(shared)\nWScript.Echo undeclared\nx = 1 / 0\nWScript.Echo \"not reached\"\n");
    write("d.vbs", "WScript.Echo \"d runs\"\n");
    RunResult r = run({"a.vbs", "b.vbs", "c.vbs", "d.vbs"});
    EXPECT_EQ(r.out, "42\nd runs\n");
    EXPECT_TRUE(std::regex_match(r.err, std::regex("b\\.vbs\\(2, \\d+\\) error 10\\d\\d: [^\n]+\n"
                                                   "c\\.vbs\\(3, \\d+\\) error 11: Division by zero\n")))
        << r.err;
    EXPECT_EQ(r.status, 1);
}

TEST_F(QvbsTest, ExitStatusAndErrorLines) {
    write("ok.vbs", "WScript.Echo \"fine\"\n");
    write("explicit.vbs", "Option Explicit\nDim a\na = 1\nb = 2\n");
    write("quit.vbs", "On Error Resume Next\nWScript.Quit 7\nWScript.Echo \"after quit\"\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* out;
        const char* errPattern;
    } cases[] = {
        {{"ok.vbs"}, 0, "fine\n", ""},
        {{"explicit.vbs", "ok.vbs"},
         1,
         "fine\n",
         "explicit\\.vbs\\(4, \\d+\\) error 500: Variable is undefined\n"},
        // Quit is not trapped by On Error Resume Next and ends the whole run, later files included.
        {{"quit.vbs", "ok.vbs"}, 7, "", ""},
        {{"missing.vbs", "ok.vbs"}, 1, "fine\n", "missing\\.vbs\\(0, 0\\) error 53: File not found\n"},
        {{}, 2, "", "usage: .*\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args[0]);
        RunResult r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_TRUE(std::regex_match(r.err, std::regex(c.errPattern))) << r.err;
    }
}

// WScript members of another object model raise 445 naming themselves; the script can trap them.
TEST_F(QvbsTest, PlaceholderMembersRaiseNotSupported) {
    write("placeholders.vbs",
          "On Error Resume Next\n"
          "WScript.ConnectObject WScript, \"x_\"\nWScript.Echo Err.Number, Err.Description\n"
          "Err.Clear\nWScript.DisconnectObject WScript\nWScript.Echo Err.Number, Err.Description\n"
          "Err.Clear\nSet o = WScript.GetObject(\"x\")\nWScript.Echo Err.Number, Err.Description\n");
    RunResult r = run({"placeholders.vbs"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(
        r.out,
        "445 Object doesn't support this action: WScript.ConnectObject: objects here raise no events\n"
        "445 Object doesn't support this action: WScript.DisconnectObject: objects here raise no events\n"
        "445 Object doesn't support this action: WScript.GetObject: there are no running objects to "
        "reach\n");
}

// Into a pipe or file every line is written as it is echoed: a killed run keeps what it printed.
TEST_F(QvbsTest, KilledRunKeepsItsEchoedLines) {
    write("loop.vbs", "WScript.Echo \"first\", True\nWScript.StdOut.WriteLine \"second\"\n"
                      "WScript.StdOut.Write \"unfinished\"\nDo : Loop\n");
    fs::path out = m_dir / "scratch" / "stdout";
    std::string cmd = "cd " + quote((m_dir / "files").string()) + " && timeout -s KILL 1 " +
                      quote(QVBS_PATH) + " loop.vbs </dev/null >" + quote(out.string()) + " 2>/dev/null";
    (void)std::system(cmd.c_str());
    EXPECT_EQ(readFile(out), "first -1\nsecond\n");
}

TEST_F(QvbsTest, NamedArgumentsAndStandardInput) {
    write("args.vbs",
          "Set a = WScript.Arguments\n"
          "WScript.Echo a.Count, a.Named.Count, a.Unnamed.Count, a.Unnamed(0), a.Unnamed.Item(1)\n"
          "WScript.Echo a.Named(\"OUT\"), a.Named.Exists(\"v\"), IsEmpty(a.Named(\"v\")), "
          "a.Named.Exists(\"w\"), IsEmpty(a.Named.Item(\"w\"))\n"
          "For Each n In a.Named : WScript.StdOut.Write n & \"=\" & a.Named(n) & \";\" : Next\n"
          "WScript.Echo\n");
    // A native path is not a named argument, however it begins.
    RunResult r = run({"args.vbs", "--", "/out:/tmp/r.txt", "/v", "/tmp/in.txt", "x:y", "/Mode:a:b"});
    EXPECT_EQ(r.out, "5 3 2 /tmp/in.txt x:y\n/tmp/r.txt -1 -1 0 -1\nout=/tmp/r.txt;v=;Mode=a:b;\n");
    EXPECT_EQ(r.err, "");

    write("stdin.vbs", "Set i = WScript.StdIn\n"
                       "WScript.Echo i.Read(2), i.Column, i.AtEndOfLine\n"
                       "WScript.Echo \"[\" & i.ReadLine & \"]\", i.Line\n"
                       "i.SkipLine\n"
                       "Do Until i.AtEndOfStream : WScript.Echo \"[\" & i.ReadLine & \"]\" : Loop\n"
                       "On Error Resume Next\n"
                       "i.ReadLine : WScript.Echo Err.Number : Err.Clear\n"
                       "i.Write \"x\" : WScript.Echo Err.Number\n"
                       "WScript.Echo \"[\" & i.ReadAll & \"]\"\n");
    struct Case {
        const char* input;
        const char* out;
    } cases[] = {
        // CR LF, a lone LF, an empty line and a last line without a break.
        {"ab\r\nskipped\n\nlast", "ab 3 -1\n[] 2\n[]\n[last]\n62\n54\n[]\n"},
        {"abcd\nx\n", "ab 3 0\n[cd] 2\n62\n54\n[]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        r = run({"stdin.vbs"}, c.input);
        EXPECT_EQ(r.out, c.out);
    }
    write("all.vbs", "s = WScript.StdIn.ReadAll\nWScript.Echo Len(s), InStr(s, \"\u00e9\"), "
                     "WScript.StdIn.AtEndOfStream\n");
    r = run({"all.vbs"}, "caf\xc3\xa9\nline 2\n");
    EXPECT_EQ(r.out, "12 4 -1\n");
    // InputBox and StdIn read from one buffer, in turn; InputBox gives its default at the end.
    write("ask.vbs", "a = InputBox(\"Name?\", \"T\", \"def\")\nb = WScript.StdIn.ReadLine\n"
                     "c = InputBox(\"Again?\", \"T\", \"def\")\nWScript.Echo a, b, c\n");
    r = run({"ask.vbs"}, "one\ntwo\n");
    EXPECT_EQ(r.out, "Name?\nAgain?\none two def\n");
}

} // namespace
