// Script class instances (members, properties, default member, Class_Terminate on last release),
// the Err object and procedure references.
#include "vbscript/classes.h"

namespace vbs {

ClassInstance::ClassInstance(Engine::Impl& rt, ClassDef& cls)
    : m_rt(rt), m_cls(cls), m_alive(rt.alive), m_fields(static_cast<size_t>(cls.fieldCount)) {
    for (const ArrayInit& a : cls.arrays)
        m_fields[static_cast<size_t>(a.slot)] =
            Variant::fromArray(a.bounds.empty() ? std::make_shared<Array>() : Array::create(a.bounds, true));
    rt.instances.insert(this);
}

ClassInstance::~ClassInstance() {
    if (auto alive = m_alive.lock()) m_rt.instances.erase(this);
}

void ClassInstance::clearFields() {
    std::vector<Variant> old(m_fields.size());
    old.swap(m_fields);
}

Ref<ClassInstance> ClassInstance::create(Engine::Impl& rt, ClassDef& cls) {
    Ref<ClassInstance> obj(new ClassInstance(rt, cls));
    if (cls.initialize) rt.callProc(*cls.initialize, obj.get(), {});
    return obj;
}

void ClassInstance::finalRelease() noexcept {
    auto alive = m_alive.lock();
    if (m_cls.terminate && alive && *alive) {
        addRef(); // keep the object alive while Class_Terminate runs
        try {
            m_rt.callProc(*m_cls.terminate, this, {});
        } catch (...) {
            // An error in Class_Terminate cannot reach any script statement; it is dropped.
        }
        if (refCount() > 1) {
            release(); // Class_Terminate stored Me somewhere: the object lives on
            return;
        }
    }
    delete this;
}

DispId ClassInstance::findMember(const String& name) {
    auto it = m_cls.memberIndex.find(foldCase(name));
    if (it == m_cls.memberIndex.end() || !m_cls.members[static_cast<size_t>(it->second)].isPublic)
        return DISPID_UNKNOWN;
    return it->second + 1;
}

Variant ClassInstance::invoke(DispId id, InvokeKind kind, DispArgs args) {
    auto alive = m_alive.lock();
    if (!alive || !*alive) throwError(ERR_OBJECT_NOT_SET);
    int index = id == DISPID_VALUE ? m_cls.defaultMember : id - 1;
    if (index < 0 || index >= static_cast<int>(m_cls.members.size())) throwError(ERR_NO_SUCH_MEMBER);
    return invokeMember(index, kind, args);
}

static Variant indexInto(const Variant& v, DispArgs args) {
    if (args.empty()) return v;
    if (v.isArray()) {
        std::vector<int32_t> idx;
        for (auto& a : args)
            idx.push_back(toInt32(a.get()));
        const Array& arr = *v.arrayValue();
        return arr.data[arr.flatIndex(idx.data(), idx.size())];
    }
    if (v.isObject() && v.objectValue())
        return v.objectValue()->invoke(DISPID_VALUE, InvokeKind::Method, args);
    throwError(ERR_TYPE_MISMATCH);
}

Variant ClassInstance::invokeMember(int index, InvokeKind kind, DispArgs args) {
    ClassMember& m = m_cls.members[static_cast<size_t>(index)];
    Ref<ClassInstance> keep(this);
    bool isGet = kind == InvokeKind::Method || kind == InvokeKind::PropertyGet;
    if (m.field >= 0) {
        Variant& f = m_fields[static_cast<size_t>(m.field)];
        if (isGet) {
            if (!f.isArray() && !f.isObject()) {
                // A plain value in a variable member takes no arguments: the member as called does
                // not exist.
                if (!args.empty()) throwError(ERR_NO_SUCH_MEMBER);
                // `o.p()` with the parentheses but nothing in them: an invalid call of a plain value.
                if (kind == InvokeKind::Method) throwError(ERR_INVALID_CALL);
            }
            return indexInto(f, args);
        }
        if (args.size() == 1) {
            // Let stores an object's default value; Set stores the object.
            f = kind == InvokeKind::PropertyLet ? letValue(args[0].get()) : args[0].get();
            return Variant();
        }
        if (!f.isArray()) throwError(ERR_TYPE_MISMATCH);
        std::vector<int32_t> idx;
        for (size_t i = 0; i + 1 < args.size(); ++i)
            idx.push_back(toInt32(args[i].get()));
        Array& arr = f.mutableArray();
        arr.data[arr.flatIndex(idx.data(), idx.size())] = args.back().get();
        return Variant();
    }
    if (m.method) {
        if (!isGet) throwError(ERR_WRONG_ARGS); // a Sub or Function cannot be assigned to
        if (args.size() > m.method->paramCount && m.method->paramCount == 0)
            return indexInto(m_rt.callProc(*m.method, this, {}), args);
        return m_rt.callProc(*m.method, this, args);
    }
    if (isGet) {
        if (!m.get) throwError(ERR_NO_SUCH_MEMBER);
        if (args.size() > m.get->paramCount && m.get->paramCount == 0)
            return indexInto(m_rt.callProc(*m.get, this, {}), args);
        return m_rt.callProc(*m.get, this, args);
    }
    Proc* p = kind == InvokeKind::PropertySet ? m.set : m.let;
    if (!p) {
        // Read-only properties refuse assignment as an invalid property assignment; Set to a
        // Let-only property and Let to a Set-only one name the missing member instead.
        throwError(!m.let && !m.set ? ERR_WRONG_ARGS : ERR_NO_SUCH_MEMBER);
    }
    // The new value is passed by value whatever the declaration says.
    std::vector<ArgSlot> slots(args.begin(), args.end());
    slots.back() = ArgSlot(args.back().get());
    return m_rt.callProc(*p, this, slots);
}

// --- Err

namespace {
enum ErrMember { ErrNumber = 1, ErrDescription, ErrSource, ErrHelpFile, ErrHelpContext, ErrRaise, ErrClear };
const char16_t* const kErrMembers[] = {u"number",      u"description", u"source", u"helpfile",
                                       u"helpcontext", u"raise",       u"clear"};
} // namespace

DispId ErrObject::findMember(const String& name) {
    String f = foldCase(name);
    for (int i = 0; i < 7; ++i)
        if (f == kErrMembers[i]) return i + 1;
    return DISPID_UNKNOWN;
}

Variant ErrObject::invoke(DispId id, InvokeKind kind, DispArgs args) {
    auto alive = m_alive.lock();
    if (!alive || !*alive) throwError(ERR_OBJECT_NOT_SET);
    ErrState& e = m_rt.err;
    if (id == DISPID_VALUE) id = ErrNumber;
    bool put = kind == InvokeKind::PropertyLet || kind == InvokeKind::PropertySet;
    if (put && args.size() != 1) throwError(ERR_WRONG_ARGS);
    switch (id) {
    case ErrNumber:
        if (put) return e.number = toInt32(args[0].get()), Variant();
        if (!args.empty()) throwError(ERR_WRONG_ARGS);
        return Variant::fromInt32(e.number);
    case ErrDescription:
        if (put) return e.description = toStringValue(args[0].get()), Variant();
        return Variant::fromString(e.description);
    case ErrSource:
        if (put) return e.source = toStringValue(args[0].get()), Variant();
        return Variant::fromString(e.source);
    case ErrHelpFile:
        if (put) return e.helpFile = toStringValue(args[0].get()), Variant();
        return Variant::fromString(e.helpFile);
    case ErrHelpContext:
        if (put) return e.helpContext = toInt32(args[0].get()), Variant();
        return Variant::fromInt32(e.helpContext);
    case ErrRaise: {
        if (put) throwError(ERR_NO_SUCH_MEMBER);
        if (args.empty() || args.size() > 5) throwError(ERR_WRONG_ARGS);
        if (args[0].isMissing()) throwError(ERR_NOT_OPTIONAL);
        int32_t number = errorFromHResult(toInt32(args[0].get()));
        if (number == 0 || number > 0xFFFF) throwError(ERR_INVALID_CALL);
        // Raise does not clear Err first: a property the call leaves out keeps the value the last
        // error (or the script) gave it, and only an empty one takes the default for the number.
        auto text = [&](size_t i, const String& kept, String def) {
            if (args.size() > i && !args[i].isMissing()) return toStringValue(args[i].get());
            return kept.empty() ? def : kept;
        };
        String source = text(1, e.source, u"Microsoft VBScript runtime error");
        String description = text(2, e.description, runtimeErrorDescription(number));
        e.helpFile = text(3, e.helpFile, String());
        if (args.size() > 4 && !args[4].isMissing()) e.helpContext = toInt32(args[4].get());
        throw ScriptError(number, description, source);
    }
    case ErrClear:
        if (put) throwError(ERR_NO_SUCH_MEMBER);
        e = ErrState();
        return Variant();
    default: throwError(ERR_NO_SUCH_MEMBER);
    }
}

// --- GetRef

DispId ProcRef::findMember(const String&) {
    return DISPID_UNKNOWN;
}

Variant ProcRef::invoke(DispId id, InvokeKind kind, DispArgs args) {
    auto alive = m_alive.lock();
    if (!alive || !*alive) throwError(ERR_OBJECT_NOT_SET);
    if (id != DISPID_VALUE || (kind != InvokeKind::Method && kind != InvokeKind::PropertyGet))
        throwError(ERR_NO_SUCH_MEMBER);
    return m_rt.callProc(m_proc, nullptr, args);
}

} // namespace vbs
