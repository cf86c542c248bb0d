// The WScript object and its Arguments collections, each described once as a member table.
#include "app/qvbs/wscript.h"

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

// A property returning a collection: the collection itself, or with an argument the collection's
// default member for it, so `Arguments(0)` and `Arguments.Named("x")` index directly.
Variant collectionOrItem(const Object& collection, BoundCall& c) {
    if (c.isMissing(0)) return Variant::fromObject(collection);
    ArgSlot slot(c[0]);
    return collection->invoke(DISPID_VALUE, InvokeKind::PropertyGet, DispArgs(&slot, 1));
}

// A list of argument texts: Count, Length, Item (default) and For Each.
class ArgumentList : public BoundObject {
public:
    explicit ArgumentList(std::vector<String> args, const MemberTable& table = listTable())
        : BoundObject(u"Object", table), m_args(std::move(args)) {}
    std::optional<std::vector<Variant>> newEnum() override {
        std::vector<Variant> out;
        for (const auto& a : m_args)
            out.push_back(Variant::fromString(a));
        return out;
    }

protected:
    static std::vector<Member<ArgumentList>> listMembers() {
        using enum MemberKind;
        const auto count = [](ArgumentList& l, BoundCall&) {
            return Variant::fromInt32(static_cast<int32_t>(l.m_args.size()));
        };
        return {
            {u"Count", Get, {}, count, ParamType::Long},
            {u"Length", Get, {}, count, ParamType::Long},
            {u"Item",
             Get,
             {byVal(ParamType::Long, u"Index")},
             [](ArgumentList& l, BoundCall& c) {
                 int32_t i = c.longValue(0);
                 if (i < 0 || static_cast<size_t>(i) >= l.m_args.size()) throwError(ERR_SUBSCRIPT);
                 return Variant::fromString(l.m_args[static_cast<size_t>(i)]);
             },
             ParamType::String},
        };
    }

private:
    static const MemberTable& listTable() {
        static const MemberTable members(u"Item", listMembers());
        return members;
    }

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
    explicit NamedArguments(const std::vector<String>& args) : BoundObject(u"Object", table()) {
        for (const auto& a : args) {
            String name;
            Variant value;
            if (splitNamed(a, name, value) && find(name) < 0) m_named.push_back({std::move(name), value});
        }
    }
    std::optional<std::vector<Variant>> newEnum() override {
        std::vector<Variant> out;
        for (const auto& n : m_named)
            out.push_back(Variant::fromString(n.first));
        return out;
    }

private:
    static const MemberTable& table() {
        using enum MemberKind;
        using Self = NamedArguments;
        const auto count = [](Self& n, BoundCall&) {
            return Variant::fromInt32(static_cast<int32_t>(n.m_named.size()));
        };
        static const MemberTable members(
            u"Item", std::vector<Member<Self>>{
                         {u"Count", Get, {}, count, ParamType::Long},
                         {u"Length", Get, {}, count, ParamType::Long},
                         {u"Item",
                          Get,
                          {byVal(ParamType::String, u"Name")},
                          [](Self& n, BoundCall& c) {
                              int i = n.find(c.string(0));
                              return i < 0 ? Variant() : n.m_named[static_cast<size_t>(i)].second;
                          },
                          ParamType::Variant},
                         {u"Exists",
                          Method,
                          {byVal(ParamType::String, u"Name")},
                          [](Self& n, BoundCall& c) { return Variant::fromBool(n.find(c.string(0)) >= 0); }},
                     });
        return members;
    }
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
        : ArgumentList(args, table()), m_named(new NamedArguments(args)),
          m_unnamed(new ArgumentList(unnamedOf(args))) {}

private:
    static std::vector<String> unnamedOf(const std::vector<String>& args) {
        std::vector<String> out;
        String name;
        Variant value;
        for (const auto& a : args)
            if (!splitNamed(a, name, value)) out.push_back(a);
        return out;
    }
    static const MemberTable& table() {
        using enum MemberKind;
        using Self = ArgumentsObject;
        static const MemberTable members(
            u"Item", listMembers(),
            std::vector<Member<Self>>{
                {u"Named",
                 Method,
                 {optional(ParamType::Variant, Variant::missing(), u"Name")},
                 [](Self& a, BoundCall& c) { return collectionOrItem(a.m_named, c); }},
                {u"Unnamed",
                 Method,
                 {optional(ParamType::Variant, Variant::missing(), u"Index")},
                 [](Self& a, BoundCall& c) { return collectionOrItem(a.m_unnamed, c); }},
            });
        return members;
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

const MemberTable& WScriptObject::table() {
    using enum MemberKind;
    using Self = WScriptObject;
    static const MemberTable members(
        nullptr,
        std::vector<Member<Self>>{
            {u"Echo",
             Method,
             {restOf(u"Arg")},
             [](Self& w, BoundCall& c) {
                 String line;
                 for (size_t i = 0; i < c.size(); ++i) {
                     if (i) line.push_back(u' ');
                     line += echoText(c[i]);
                 }
                 line.push_back(u'\n');
                 std::string bytes = toUtf8(line);
                 std::fwrite(bytes.data(), 1, bytes.size(), stdout);
                 // Like the console host, every line reaches a pipe or file as it is echoed.
                 if (w.m_flushLines) std::fflush(stdout);
                 return Variant();
             }},
            {u"Quit",
             Method,
             {optional(ParamType::Long, Variant::fromInt32(0), u"ExitCode")},
             [](Self& w, BoundCall& c) -> Variant {
                 w.m_exitCode = c.longValue(0);
                 w.m_quit = true;
                 ScriptError quit(kQuitError, u"Quit");
                 quit.fatal = true;
                 throw quit;
             }},
            {u"Arguments",
             Get,
             {optional(ParamType::Variant, Variant::missing(), u"Index")},
             [](Self& w, BoundCall& c) { return collectionOrItem(w.m_arguments, c); }},
            {u"ScriptName",
             Get,
             {},
             [](Self& w, BoundCall&) { return Variant::fromString(w.m_scriptName); },
             ParamType::String},
            {u"ScriptFullName",
             Get,
             {},
             [](Self& w, BoundCall&) { return Variant::fromString(w.m_scriptFullName); },
             ParamType::String},
            {u"StdOut", Get, {}, [](Self& w, BoundCall&) { return Variant::fromObject(w.m_stdOut); }},
            {u"StdErr", Get, {}, [](Self& w, BoundCall&) { return Variant::fromObject(w.m_stdErr); }},
            {u"StdIn", Get, {}, [](Self& w, BoundCall&) { return Variant::fromObject(w.m_stdIn); }},
            {u"Sleep",
             Method,
             {param(ParamType::Long, u"Time")},
             [](Self&, BoundCall& c) {
                 int32_t ms = c.longValue(0);
                 if (ms < 0) throwError(ERR_INVALID_CALL);
                 std::fflush(stdout);
                 std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                 return Variant();
             }},
            {u"CreateObject",
             Method,
             {param(ParamType::String, u"ProgID"),
              optional(ParamType::Variant, Variant::missing(), u"Prefix")},
             [](Self& w, BoundCall& c) { return Variant::fromObject(w.m_engine.createObject(c.string(0))); }},
            {u"Interactive",
             Get,
             {},
             [](Self& w, BoundCall&) { return Variant::fromBool(w.m_interactive); },
             ParamType::Boolean},
            {u"Interactive",
             Let,
             {param(ParamType::Boolean, u"Value")},
             [](Self& w, BoundCall& c) {
                 w.m_interactive = c.boolean(0);
                 return Variant();
             }},
            {u"Version",
             Get,
             {},
             [](Self&, BoundCall&) { return Variant::fromString(u"5.8"); },
             ParamType::String},
            {u"FullName",
             Get,
             {},
             [](Self&, BoundCall&) { return Variant::fromString(fromUtf8(hostExecutable().string())); },
             ParamType::String},
            {u"Path",
             Get,
             {},
             [](Self&, BoundCall&) {
                 return Variant::fromString(fromUtf8(hostExecutable().parent_path().string()));
             },
             ParamType::String},
            {u"Name",
             Get,
             {},
             [](Self&, BoundCall&) { return Variant::fromString(u"qvbs"); },
             ParamType::String},
            // Event sinks and running objects belong to another object model; nothing here has them.
            placeholder<Self>(u"ConnectObject", Method,
                              {param(ParamType::Object, u"Object"), param(ParamType::String, u"Prefix")},
                              u"WScript.ConnectObject: objects here raise no events"),
            placeholder<Self>(u"DisconnectObject", Method, {param(ParamType::Object, u"Object")},
                              u"WScript.DisconnectObject: objects here raise no events"),
            placeholder<Self>(u"GetObject", Method,
                              {param(ParamType::String, u"Pathname"),
                               optional(ParamType::Variant, Variant::missing(), u"ProgID"),
                               optional(ParamType::Variant, Variant::missing(), u"Prefix")},
                              u"WScript.GetObject: there are no running objects to reach"),
        });
    return members;
}

WScriptObject::WScriptObject(Engine& engine, std::vector<String> arguments)
    : BoundObject(u"Object", table()), m_engine(engine), m_arguments(new ArgumentsObject(arguments)),
      m_stdIn(TextStream::consoleInput(stdin)), m_stdOut(new TextStream(stdout)),
      m_stdErr(new TextStream(stderr)), m_flushLines(!isatty(fileno(stdout))) {}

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

} // namespace qvbs
