// Which run scripts can reach Undo, judged from their text.
#include "effects/undoneed.h"

#include <gtest/gtest.h>

namespace qv::effects::test {
namespace {

TEST(ScriptMayUndo, NamedOrBuiltAtRunTime) {
    const struct {
        const char* script;
        bool mayUndo;
    } cases[] = {
        {"FX.Negate\r\nFX.SaveFile\r\n", false},
        {"FX.Negate\r\nfx.UNDO\r\n", true},
        {"Sub Main\r\n  FX.ResizeAspect 800, 600\r\nEnd Sub\r\n", false},
        {"Execute \"FX.Un\" & \"do\"\r\n", true},
        {"ExecuteGlobal code\r\n", true},
        {"x = Eval(\"1\")\r\n", true},
        {"' undo is mentioned in a comment only\r\n", true}, // a false alarm costs copies, nothing else
    };
    for (const auto& c : cases)
        EXPECT_EQ(scriptMayUndo(QString::fromLatin1(c.script)), c.mayUndo) << c.script;
}

} // namespace
} // namespace qv::effects::test
