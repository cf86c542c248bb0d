// One fuzz input run through the engine: compile and run with a step budget, file access off,
// dialogs answered at once. Shared by the libFuzzer target and the replay test of saved cases.
#pragma once

#include "vbscript/engine.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vbsfuzz {

// What went wrong with one input, if anything the engine promises not to do.
enum class Verdict { Ok, CompileErrorWithoutLine };

// Inputs are capped so a run stays well inside the budget's time.
constexpr size_t kMaxInput = 8192;

inline Verdict runInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return Verdict::Ok;
    vbs::setMemoryBudget(size_t(64) << 20); // far below the fuzzer's memory limit
    vbs::Engine engine;
    engine.setFileSystemEnabled(false);
    engine.setStepBudget(50'000);
    engine.setMaxCallDepth(200);
    engine.setMsgBoxHandler([](const vbs::String&, int, const vbs::String&) { return 1; });
    engine.setInputBoxHandler(
        [](const vbs::String&, const vbs::String&, const vbs::String& def) { return def; });
    vbs::String text = vbs::fromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!engine.addCode(text, u"fuzz")) {
        const vbs::ErrorInfo& e = engine.lastError();
        if (e.compileError && e.line < 1) return Verdict::CompileErrorWithoutLine;
        return Verdict::Ok;
    }
    // A text that compiled may define routines; calling one exercises procedure entry and exit.
    engine.run(u"Main");
    engine.eval(u"1 + 1");
    return Verdict::Ok;
}

} // namespace vbsfuzz
