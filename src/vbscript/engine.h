// The embeddable VBScript engine: named host objects, compile-and-run of script text, calls by
// routine name, and an error record. No exception leaves these calls.
#pragma once

#include "vbscript/dispatch.h"

#include <functional>
#include <memory>
#include <string>

namespace vbs {

class Engine;

struct ErrorInfo {
    int32_t number = 0; // 0 = no error
    String description;
    String source;  // "Microsoft VBScript runtime error" style category, or what Err.Raise gave
    String unit;    // name given to addCode for the failing text
    int line = 0;   // 1-based line within the text given to addCode (0 = unknown)
    int column = 0; // 1-based column (0 = unknown)
    bool compileError = false;
    explicit operator bool() const { return number != 0; }
};

// MsgBox(prompt, buttons, title) -> the button pressed (vbOK = 1 ...).
using MsgBoxHandler = std::function<int(const String& prompt, int buttons, const String& title)>;
// InputBox(prompt, title, default) -> the text entered; an empty text for Cancel.
using InputBoxHandler =
    std::function<String(const String& prompt, const String& title, const String& defaultText)>;
// Host path convention -> native path, used by FileSystemObject.
using PathMapper = std::function<std::string(const String& path)>;
using ObjectFactory = std::function<Object(Engine&)>;

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Makes `object` reachable under `name` (members only through that name).
    void addObject(const String& name, Object object);
    // Compiles the whole text, then runs its global statements. Returns false on a compile or run
    // error (see lastError). `unit` names the text in error records (for instance a file name).
    bool addCode(const String& text, const String& unit = String());
    // Calls a global Sub or Function. On error returns Empty and sets lastError.
    Variant run(const String& routine, std::vector<Variant> args = {});
    // Evaluates an expression in the global scope.
    Variant eval(const String& expression);
    // Stops the running script at its next statement or loop turn with error 5000. Safe to call from
    // another thread or a signal-free timer; the flag is cleared when the next host call starts.
    void interrupt();

    const ErrorInfo& lastError() const;
    void clearError();

    void setMsgBoxHandler(MsgBoxHandler handler);
    void setInputBoxHandler(InputBoxHandler handler);
    void setPathMapper(PathMapper mapper);
    void setFileSystemEnabled(bool enabled);
    // Maximum number of statements and loop turns per host call (0 = unlimited); exceeding it raises 5000.
    void setStepBudget(uint64_t steps);
    // Nesting depth of script procedure calls before error 28 (default 10000). Independently of it,
    // a run may use at most 64 MB, and all but 512 KB (of a small stack: half) of what the thread
    // has left, of the machine stack.
    void setMaxCallDepth(int depth);

    // Objects that hold script values (a Dictionary) register a function that empties them; when
    // the engine ends it calls the ones still alive, which frees reference cycles among them. The
    // registration lasts as long as the returned token.
    using HolderToken = std::shared_ptr<std::function<void()>>;
    HolderToken trackHolder(std::function<void()> clear);

    // CreateObject registry. Names are matched without regard to case.
    void registerCreatable(const String& progId, ObjectFactory factory);
    // CreateObject: throws ScriptError 429 for unknown names (and for FileSystemObject when switched off).
    Object createObject(const String& progId);

    // For built-ins and standard objects. Without a handler MsgBox and InputBox raise error 5.
    int msgBox(const String& prompt, int buttons, const String& title);
    String inputBox(const String& prompt, const String& title, const String& defaultText);
    std::string mapPath(const String& path) const; // native path; without a mapper "\" becomes "/"
    bool fileSystemEnabled() const;
    uint32_t& rndState(); // the 24-bit Rnd generator's state
    double& lastRnd();    // Rnd(0) repeats the last value

    struct Impl;
    Impl& impl() { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

// Registers RegExp, Scripting.Dictionary, Scripting.FileSystemObject... with an engine. Called by
// the Engine constructor; provided by the standard objects' sources.
void registerStandardObjects(Engine& engine);

} // namespace vbs
