// The WScript object: a small fixed member table over Dispatch (Echo takes any number of arguments,
// which the declarative binding does not express), plus the Arguments collections.
#include "app/qvbs/wscript.h"

#include "vbscript/binding.h"
#include "vbscript/engine.h"
#include "vbscript/errors.h"
#include "vbscript/textstream.h"
#include "vbscript/unicode.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace qvbs {

using namespace vbs;

namespace {

enum Member : DispId {
    Echo = 1,
    Quit,
    Arguments,
    ScriptName,
    ScriptFullName,
    StdOut,
    StdErr,
    Sleep,
    CreateObject,
    StdIn,
    Interactive,
    Version,
    FullName,
    Path,
    Name
};

const struct {
    const char16_t* name;
    Member id;
} kMembers[] = {
    {u"echo", Echo},
    {u"quit", Quit},
    {u"arguments", Arguments},
    {u"scriptname", ScriptName},
    {u"scriptfullname", ScriptFullName},
    {u"stdout", StdOut},
    {u"stderr", StdErr},
    {u"sleep", Sleep},
    {u"createobject", CreateObject},
    {u"stdin", StdIn},
    {u"interactive", Interactive},
    {u"version", Version},
    {u"fullname", FullName},
    {u"path", Path},
    {u"name", Name},
};

// A list of argument texts: Count, Length, Item (default) and For Each.
class ArgumentList : public BoundObject {
public:
    explicit ArgumentList(std::vector<String> args) : BoundObject(u"Object"), m_args(std::move(args)) {
        auto count = [this](BoundCall&) { return Variant::fromInt32(static_cast<int32_t>(m_args.size())); };
        property(u"Count", ParamType::Long, count);
        property(u"Length", ParamType::Long, count);
        property(u"Item", ParamType::String,
                 [this](BoundCall& c) {
                     int32_t i = c.longValue(0);
                     if (i < 0 || static_cast<size_t>(i) >= m_args.size()) throwError(ERR_SUBSCRIPT);
                     return Variant::fromString(m_args[static_cast<size_t>(i)]);
                 },
                 nullptr, {byVal(ParamType::Long)});
        setDefaultMember(u"Item");
    }
    std::optional<std::vector<Variant>> newEnum() override {
        std::vector<Variant> out;
        for (const auto& a : m_args)
            out.push_back(Variant::fromString(a));
        return out;
    }

private:
    std::vector<String> m_args;
};

// A named argument is "/name:value" or "/name" (whose value is Empty). Since native paths begin
// with "/" too, a text whose name part holds another slash or a backslash (such as "/tmp/x") is unnamed.
bool splitNamed(const String& arg, String& name, Variant& value) {
    if (arg.size() < 2 || arg[0] != u'/') return false;
    size_t colon = arg.find(u':');
    String n = arg.substr(1, colon == String::npos ? String::npos : colon - 1);
    if (n.empty() || n.find_first_of(u"/\\") != String::npos) return false;
    name = std::move(n);
    value = colon == String::npos ? Variant() : Variant::fromString(arg.substr(colon + 1));
    return true;
}

// WScript.Arguments.Named: Item(name) (default; Empty when absent), Exists, Count, Length, and For
// Each over the names. Names match without regard to case; a repeated name keeps its first value.
class NamedArguments : public BoundObject {
public:
    explicit NamedArguments(const std::vector<String>& args) : BoundObject(u"Object") {
        for (const auto& a : args) {
            String name;
            Variant value;
            if (splitNamed(a, name, value) && find(name) < 0) m_named.push_back({std::move(name), value});
        }
        auto count = [this](BoundCall&) { return Variant::fromInt32(static_cast<int32_t>(m_named.size())); };
        property(u"Count", ParamType::Long, count);
        property(u"Length", ParamType::Long, count);
        property(u"Item", ParamType::Variant,
                 [this](BoundCall& c) {
                     int i = find(c.string(0));
                     return i < 0 ? Variant() : m_named[static_cast<size_t>(i)].second;
                 },
                 nullptr, {byVal(ParamType::String)});
        method(u"Exists", {byVal(ParamType::String)},
               [this](BoundCall& c) { return Variant::fromBool(find(c.string(0)) >= 0); });
        setDefaultMember(u"Item");
    }
    std::optional<std::vector<Variant>> newEnum() override {
        std::vector<Variant> out;
        for (const auto& n : m_named)
            out.push_back(Variant::fromString(n.first));
        return out;
    }

private:
    int find(const String& name) const {
        for (size_t i = 0; i < m_named.size(); ++i)
            if (equalsNoCase(m_named[i].first, name)) return static_cast<int>(i);
        return -1;
    }
    std::vector<std::pair<String, Variant>> m_named;
};

// WScript.Arguments: every text after "--", with Named and Unnamed views of them.
class ArgumentsObject : public ArgumentList {
public:
    explicit ArgumentsObject(const std::vector<String>& args)
        : ArgumentList(args), m_named(new NamedArguments(args)),
          m_unnamed(new ArgumentList(unnamedOf(args))) {
        // `Arguments.Named("x")` reaches the collection's default member through the property.
        auto view = [](const Object& o) {
            return [o](BoundCall& c) {
                if (c.isMissing(0)) return Variant::fromObject(o);
                ArgSlot slot(c[0]);
                return o->invoke(DISPID_VALUE, InvokeKind::PropertyGet, DispArgs(&slot, 1));
            };
        };
        method(u"Named", {optional(ParamType::Variant)}, view(m_named));
        method(u"Unnamed", {optional(ParamType::Variant)}, view(m_unnamed));
    }

private:
    static std::vector<String> unnamedOf(const std::vector<String>& args) {
        std::vector<String> out;
        String name;
        Variant value;
        for (const auto& a : args)
            if (!splitNamed(a, name, value)) out.push_back(a);
        return out;
    }
    Object m_named;
    Object m_unnamed;
};

// The runner's own executable, for FullName and Path.
std::filesystem::path hostExecutable() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path("qvbs") : p;
}

} // namespace

String echoText(const Variant& v) {
    if (v.isNull()) return u"Null";
    if (v.isMissing()) return String();
    return toHostString(v);
}

WScriptObject::WScriptObject(Engine& engine, std::vector<String> arguments)
    : m_engine(engine), m_arguments(new ArgumentsObject(arguments)), m_stdIn(TextStream::consoleInput(stdin)),
      m_stdOut(new TextStream(stdout)), m_stdErr(new TextStream(stderr)), m_flushLines(!isatty(fileno(stdout))) {}

void WScriptObject::setScript(const String& name, const String& fullName) {
    m_scriptName = name;
    m_scriptFullName = fullName;
}

bool WScriptObject::readInputLine(String& line) {
    auto& in = static_cast<TextStream&>(*m_stdIn);
    if (in.atEndOfStream()) return false;
    line = in.readLine();
    return true;
}

DispId WScriptObject::findMember(const String& name) {
    String key = foldCase(name);
    for (const auto& m : kMembers)
        if (key == m.name) return m.id;
    return DISPID_UNKNOWN;
}

Variant WScriptObject::invoke(DispId id, InvokeKind kind, DispArgs args) {
    bool get = kind == InvokeKind::Method || kind == InvokeKind::PropertyGet;
    if (id == Interactive && kind == InvokeKind::PropertyLet && args.size() == 1) {
        m_interactive = toBool(args[0].get());
        return Variant();
    }
    if (!get) throwError(ERR_NO_SUCH_MEMBER);
    auto noArgs = [&] {
        if (!args.empty()) throwError(ERR_WRONG_ARGS);
    };
    switch (id) {
    case Echo: {
        String line;
        for (size_t i = 0; i < args.size(); ++i) {
            if (i) line.push_back(u' ');
            line += echoText(args[i].get());
        }
        line.push_back(u'\n');
        std::string bytes = toUtf8(line);
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        // Like the console host, every line reaches a pipe or file as it is echoed.
        if (m_flushLines) std::fflush(stdout);
        return Variant();
    }
    case Quit: {
        if (args.size() > 1) throwError(ERR_WRONG_ARGS);
        m_exitCode = args.empty() || args[0].isMissing() ? 0 : toInt32(args[0].get());
        m_quit = true;
        ScriptError quit(kQuitError, u"Quit");
        quit.fatal = true;
        throw quit;
    }
    case Arguments:
        if (!args.empty()) return m_arguments->invoke(DISPID_VALUE, InvokeKind::PropertyGet, args);
        return Variant::fromObject(m_arguments);
    case ScriptName: noArgs(); return Variant::fromString(m_scriptName);
    case ScriptFullName: noArgs(); return Variant::fromString(m_scriptFullName);
    case StdOut: noArgs(); return Variant::fromObject(m_stdOut);
    case StdErr: noArgs(); return Variant::fromObject(m_stdErr);
    case Sleep: {
        if (args.size() != 1) throwError(ERR_WRONG_ARGS);
        int32_t ms = toInt32(args[0].get());
        if (ms < 0) throwError(ERR_INVALID_CALL);
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return Variant();
    }
    case StdIn: noArgs(); return Variant::fromObject(m_stdIn);
    case Interactive: noArgs(); return Variant::fromBool(m_interactive);
    case Version: noArgs(); return Variant::fromString(u"5.8");
    case FullName: noArgs(); return Variant::fromString(fromUtf8(hostExecutable().string()));
    case Path: noArgs(); return Variant::fromString(fromUtf8(hostExecutable().parent_path().string()));
    case Name: noArgs(); return Variant::fromString(u"qvbs");
    case CreateObject:
        if (args.empty() || args.size() > 2) throwError(ERR_WRONG_ARGS);
        return Variant::fromObject(m_engine.createObject(toStringValue(args[0].get())));
    default: throwError(ERR_NO_SUCH_MEMBER);
    }
}

} // namespace qvbs
