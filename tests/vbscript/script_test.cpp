// Runs every tests/vbscript/scripts/<name>.vbs through the engine and compares what it echoes (and
// the uncaught error, if any) with <name>.out.
#include "vbscript/engine.h"
#include "vbscript/errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The part of the console runner's WScript object that scripts under test use: Echo.
class EchoObject : public vbs::Dispatch {
public:
    std::string output;

    vbs::DispId findMember(const vbs::String& name) override {
        return vbs::equalsNoCase(name, u"echo") ? 1 : vbs::DISPID_UNKNOWN;
    }
    vbs::Variant invoke(vbs::DispId id, vbs::InvokeKind, vbs::DispArgs args) override {
        if (id != 1) throw vbs::ScriptError(vbs::ERR_NO_SUCH_MEMBER);
        std::string line;
        for (size_t i = 0; i < args.size(); ++i) {
            if (i) line += ' ';
            line += vbs::toUtf8(vbs::toStringLoose(args[i].get()));
        }
        output += line + "\n";
        return vbs::Variant();
    }
    vbs::String typeName() const override { return u"Object"; }
};

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    std::string out;
    for (char c : s)
        if (c != '\r') out += c;
    return out;
}

std::vector<std::string> scriptNames() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(QV_SCRIPT_DIR))
        if (e.path().extension() == ".vbs") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ScriptTest : public testing::TestWithParam<std::string> {};

TEST_P(ScriptTest, OutputMatches) {
    fs::path dir(QV_SCRIPT_DIR);
    std::string source = readFile(dir / (GetParam() + ".vbs"));
    std::string expected = readFile(dir / (GetParam() + ".out"));

    // A fixed memory budget, so that the limits the scripts reach (and their messages) are the same
    // on every machine.
    vbs::setMemoryBudget(size_t(256) << 20);
    vbs::Engine engine;
    engine.setFileSystemEnabled(false);
    engine.setStepBudget(50'000'000);
    vbs::Ref<EchoObject> echo(new EchoObject);
    engine.addObject(u"WScript", vbs::Object(echo.get()));
    if (!engine.addCode(vbs::fromUtf8(source), vbs::fromUtf8(GetParam()))) {
        const vbs::ErrorInfo& e = engine.lastError();
        echo->output += "error " + std::to_string(e.number) + " at line " + std::to_string(e.line) + ": " +
                        vbs::toUtf8(e.description) + "\n";
    }
    EXPECT_EQ(echo->output, expected);
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptTest, testing::ValuesIn(scriptNames()),
                         [](const testing::TestParamInfo<std::string>& i) { return i.param; });

} // namespace
