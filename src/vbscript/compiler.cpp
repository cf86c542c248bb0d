// Compiling a parsed unit: declaring its globals and resolving every name once to a local slot,
// class member, global entry, built-in function or constant.
#include "vbscript/classes.h"

#include <algorithm>
#include <unordered_set>

namespace vbs {

namespace {

struct NameTables {
    std::unordered_map<String, const BuiltinFunction*> functions;
    std::unordered_map<String, const Variant*> constants;
    NameTables() {
        for (const BuiltinFunction& f : allBuiltins())
            functions.emplace(foldCase(fromUtf8(f.name)), &f);
        for (const BuiltinConstant& c : allConstants())
            constants.emplace(foldCase(fromUtf8(c.name)), &c.value);
    }
};

const NameTables& tables() {
    static const NameTables t;
    return t;
}

struct IntrinsicName {
    const char16_t* name;
    Intrinsic id;
};
const IntrinsicName kIntrinsics[] = {
    {u"eval", Intrinsic::Eval},
    {u"execute", Intrinsic::Execute},
    {u"executeglobal", Intrinsic::ExecuteGlobal},
    {u"getref", Intrinsic::GetRef},
    {u"createobject", Intrinsic::CreateObject},
    {u"typename", Intrinsic::TypeName},
    {u"vartype", Intrinsic::VarType},
    {u"isobject", Intrinsic::IsObject},
    {u"isarray", Intrinsic::IsArray},
    {u"isempty", Intrinsic::IsEmpty},
    {u"isnull", Intrinsic::IsNull},
};

Intrinsic intrinsicOf(const String& folded) {
    for (const auto& i : kIntrinsics)
        if (folded == i.name) return i.id;
    return Intrinsic::None;
}

Variant arrayFor(const std::vector<int32_t>& bounds) {
    return Variant::fromArray(bounds.empty() ? std::make_shared<Array>() : Array::create(bounds, true));
}

} // namespace

GlobalEntry* Engine::Impl::findGlobal(const String& folded) {
    auto it = globalIndex.find(folded);
    return it == globalIndex.end() ? nullptr : it->second;
}

GlobalEntry& Engine::Impl::globalEntry(const String& name) {
    String f = foldCase(name);
    if (GlobalEntry* g = findGlobal(f)) return *g;
    globals.emplace_back();
    GlobalEntry& g = globals.back();
    g.name = name;
    globalIndex.emplace(f, &g);
    // Procedures compiled before this global existed took the name as an implicit local; from now on
    // they read and assign the global, as a name that no procedure declares is looked up when used.
    if (auto it = implicitLocals.find(f); it != implicitLocals.end()) {
        for (NameExpr* n : it->second) {
            n->resolved = NameKind::Global;
            n->global = &g;
        }
        implicitLocals.erase(it);
    }
    return g;
}

static void compileFail(int number, int line) {
    ScriptError e(number);
    e.compileError = true;
    e.line = line;
    throw e;
}

void Engine::Impl::compileUnit(Unit& u) {
    // Classes and constants defined twice in one text are an error; a procedure defined twice is
    // replaced by its last definition.
    std::unordered_map<String, int> seen;
    for (auto& c : u.classes)
        if (!seen.emplace(foldCase(c->name), 0).second) compileFail(1041, c->line);
    for (auto& c : u.consts)
        if (!seen.emplace(foldCase(c.first), 0).second) compileFail(1041, c.second->line);

    for (auto& c : u.classes) {
        GlobalEntry& g = globalEntry(c->name);
        g.kind = GlobalEntry::Class;
        g.cls = c.get();
        g.declared = true;
    }
    for (auto& p : u.procs) {
        GlobalEntry& g = globalEntry(p->name);
        g.kind = GlobalEntry::Procedure;
        g.proc = p.get();
        g.declared = true;
    }
    for (auto& v : u.vars) {
        GlobalEntry& g = globalEntry(v.name);
        // A later text's Dim over a constant makes it a new, empty variable.
        if (g.kind == GlobalEntry::Const) g.value = Variant();
        g.kind = GlobalEntry::Var;
        // A dynamic array exists at once; a fixed one comes into being when its Dim runs.
        if (v.isArray && v.bounds.empty()) g.value = arrayFor(v.bounds);
        g.declared = true;
    }
    for (auto& c : u.consts) {
        GlobalEntry& g = globalEntry(c.first);
        g.kind = GlobalEntry::Const;
        g.declared = true;
    }

    resolveNames(u.global, u.global, u.optionExplicit, false);
    for (auto& p : u.procs)
        resolveNames(*p, *p, u.optionExplicit, true);
    for (auto& c : u.classes)
        for (auto& p : c->procs)
            resolveNames(*p, *p, u.optionExplicit, true);

    // Constants are evaluated in order, so a constant may use the ones before it.
    Frame f;
    f.proc = &u.global;
    for (auto& c : u.consts) {
        GlobalEntry* g = findGlobal(foldCase(c.first));
        g->kind = GlobalEntry::Var;
        Variant v = eval(*c.second, f);
        g->value = v;
        g->kind = GlobalEntry::Const;
    }
}

void Engine::Impl::resolveNames(Proc& names, Proc& scope, bool explicitVars, bool newLocals) {
    const NameTables& t = tables();
    // ReDim targets first, so that other uses of the names they declare find them.
    // Then plain uses (which may declare implicit variables), then calls, which find those variables
    // before they are left for procedures defined later.
    auto rank = [](const NameExpr* n) { return n->declares ? 0 : n->callTarget ? 2 : 1; };
    std::stable_sort(names.names.begin(), names.names.end(),
                     [&](const NameExpr* a, const NameExpr* b) { return rank(a) < rank(b); });
    std::unordered_set<int> implicitSlots; // locals made here for names nothing declares
    for (NameExpr* n : names.names) {
        const String& f = n->folded;
        if (scope.kind != Proc::Global) {
            auto it = scope.localIndex.find(f);
            if (it != scope.localIndex.end() && !(it->second == 0 && f.empty())) {
                n->resolved = NameKind::Local;
                n->index = it->second;
                if (implicitSlots.count(it->second)) implicitLocals[f].push_back(n);
                continue;
            }
        }
        if (scope.owner) {
            auto it = scope.owner->memberIndex.find(f);
            if (it != scope.owner->memberIndex.end()) {
                const ClassMember& m = scope.owner->members[static_cast<size_t>(it->second)];
                n->resolved = m.field >= 0 ? NameKind::Field : NameKind::MeMember;
                n->index = m.field >= 0 ? m.field : it->second;
                continue;
            }
        }
        if (GlobalEntry* g = findGlobal(f)) {
            n->resolved = NameKind::Global;
            n->global = g;
            continue;
        }
        if (Intrinsic i = intrinsicOf(f); i != Intrinsic::None) {
            n->resolved = NameKind::Intrinsic;
            n->intrinsic = i;
            continue;
        }
        if (auto it = t.functions.find(f); it != t.functions.end()) {
            n->resolved = NameKind::Builtin;
            n->builtin = it->second;
            continue;
        }
        if (auto it = t.constants.find(f); it != t.constants.end()) {
            n->resolved = NameKind::Constant;
            n->constant = *it->second;
            continue;
        }
        n->explicitVars = explicitVars;
        if ((explicitVars && !n->declares) || (n->callTarget && !n->declares)) {
            n->resolved = NameKind::Undefined;
            continue;
        }
        if (scope.kind != Proc::Global && newLocals) {
            n->resolved = NameKind::Local;
            n->index = scope.addLocal(f);
            if (!n->declares) {
                implicitSlots.insert(n->index);
                implicitLocals[f].push_back(n);
            }
            continue;
        }
        n->resolved = NameKind::Global;
        n->global = &globalEntry(n->name);
    }
    for (NewExpr* n : names.news) {
        n->global = findGlobal(foldCase(n->className));
        n->explicitVars = explicitVars;
    }
}

Variant Engine::Impl::runUnit(Unit& u) {
    Frame f;
    f.proc = &u.global;
    execBlock(u.global.body, f);
    return Variant();
}

} // namespace vbs
