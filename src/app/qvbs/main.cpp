// qvbs: runs plain VBScript files in one engine, each as its own compile unit sharing one global
// name space, with the WScript object; reports uncaught errors as FILE(LINE, COLUMN) lines.
#include "app/qvbs/wscript.h"
#include "vbscript/engine.h"
#include "vbscript/errors.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <sstream>

namespace {

vbs::Engine* g_engine = nullptr;
volatile std::sig_atomic_t g_interrupted = 0;

// Ctrl-C stops the running script at its next statement and skips the files after it.
void onInterrupt(int) {
    g_interrupted = 1;
    if (g_engine) g_engine->interrupt();
}

// Script text: UTF-16LE with a byte-order mark, else UTF-8 (bytes that are not UTF-8 are read as
// Windows-1252); a UTF-8 byte-order mark is dropped.
bool readScript(const std::string& path, vbs::String& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buf;
    buf << in.rdbuf();
    std::string bytes = buf.str();
    if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) {
        out.clear();
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            out.push_back(static_cast<char16_t>(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
        return true;
    }
    std::string_view text(bytes);
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    out = vbs::fromUtf8(text);
    return true;
}

void writeOut(const vbs::String& text) {
    std::string bytes = vbs::toUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

} // namespace

int main(int argc, char** argv) {
    // Scripts build and drop texts and arrays of many megabytes in turn (a file read whole, Split
    // and Join over it). Keeping freed memory in the process for the next one, instead of handing
    // it back and faulting it in again page by page, saves a third of the page faults of such a run.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    std::vector<std::string> files;
    std::vector<vbs::String> scriptArgs;
    bool inArgs = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (!inArgs && a == "--")
            inArgs = true;
        else if (inArgs)
            scriptArgs.push_back(vbs::fromUtf8(a));
        else
            files.push_back(a);
    }
    if (files.empty()) {
        std::fputs("usage: qvbs FILE... [-- ARGS]\n", stderr);
        return 2;
    }

    vbs::Engine engine;
    vbs::Ref<qvbs::WScriptObject> wscript(new qvbs::WScriptObject(engine, std::move(scriptArgs)));
    engine.addObject(u"WScript", wscript);
    engine.setMsgBoxHandler([](const vbs::String& prompt, int, const vbs::String&) {
        writeOut(prompt + u"\n");
        return 1; // vbOK
    });
    engine.setInputBoxHandler(
        [wscript](const vbs::String& prompt, const vbs::String&, const vbs::String& def) {
            writeOut(prompt + u"\n");
            vbs::String line;
            return wscript->readInputLine(line) ? line : def;
        });
    g_engine = &engine;
    std::signal(SIGINT, onInterrupt);

    bool failed = false;
    for (const auto& file : files) {
        vbs::String text;
        vbs::String unit = vbs::fromUtf8(file);
        if (!readScript(file, text)) {
            std::fflush(stdout);
            std::fprintf(stderr, "%s(0, 0) error %d: %s\n", file.c_str(), vbs::ERR_FILE_NOT_FOUND,
                         vbs::toUtf8(vbs::errorDescription(vbs::ERR_FILE_NOT_FOUND)).c_str());
            failed = true;
            continue;
        }
        std::error_code ec;
        auto full = std::filesystem::absolute(file, ec);
        wscript->setScript(vbs::fromUtf8(std::filesystem::path(file).filename().string()),
                           vbs::fromUtf8(full.lexically_normal().string()));
        bool ok = engine.addCode(text, unit);
        if (wscript->quitRequested()) {
            std::fflush(stdout);
            return wscript->exitCode();
        }
        if (!ok) {
            const vbs::ErrorInfo& e = engine.lastError();
            std::fflush(stdout);
            std::fprintf(stderr, "%s(%d, %d) error %d: %s\n", file.c_str(), e.line, e.column, e.number,
                         vbs::toUtf8(e.description).c_str());
            engine.clearError();
            failed = true;
        }
        if (g_interrupted) break;
    }
    std::fflush(stdout);
    g_engine = nullptr;
    if (g_interrupted) return 130;
    return failed ? 1 : 0;
}
