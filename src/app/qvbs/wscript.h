// The WScript object of the console runner: Echo, Quit, Arguments (with Named and Unnamed),
// ScriptName, ScriptFullName, StdIn, StdOut, StdErr, Sleep, Interactive, Version, FullName, Path, Name.
#pragma once

#include "vbscript/binding.h"

#include <vector>

namespace vbs {
class Engine;
}

namespace qvbs {

// WScript.Quit unwinds the running script with this error, which On Error Resume Next does not
// trap; the runner then ends with the code given.
constexpr int32_t kQuitError = 0x7FFF0001;

class WScriptObject : public vbs::BoundObject {
public:
    WScriptObject(vbs::Engine& engine, std::vector<vbs::String> arguments);

    // The file now running, for ScriptName and ScriptFullName.
    void setScript(const vbs::String& name, const vbs::String& fullName);
    // One line of standard input through WScript.StdIn, so InputBox and StdIn share one reader;
    // false at the end of input.
    bool readInputLine(vbs::String& line);
    bool quitRequested() const { return m_quit; }
    int exitCode() const { return m_exitCode; }

private:
    static const vbs::MemberTable& table();

    vbs::Engine& m_engine;
    vbs::Object m_arguments;
    vbs::Object m_stdIn;
    vbs::Object m_stdOut;
    vbs::Object m_stdErr;
    bool m_flushLines; // stdout is not a terminal: Echo flushes every line
    vbs::String m_scriptName;
    vbs::String m_scriptFullName;
    bool m_quit = false;
    bool m_interactive = true; // a console run may ask questions; a script may switch it off
    int m_exitCode = 0;
};

// One value as Echo prints it: the text form of the value ("-1"/"0" for Booleans), "Null" for Null.
vbs::String echoText(const vbs::Variant& v);

} // namespace qvbs
