// Declarative host-object binding: member tables, argument conversion and by-reference write-back.
#include "vbscript/binding.h"

#include "vbscript/errors.h"

#include <stdexcept>

namespace vbs {

Variant convertTo(const Variant& v, ParamType type) {
    if (v.isMissing()) return v;
    // Automation coercion refuses Null for typed parameters as a type mismatch.
    if (v.isNull() && type != ParamType::Variant) throwError(ERR_TYPE_MISMATCH);
    switch (type) {
    case ParamType::Integer: return Variant::fromInt16(toInt16(v));
    case ParamType::Long: return Variant::fromInt32(toInt32(v));
    case ParamType::Single: return Variant::fromSingle(toSingle(v));
    case ParamType::Double: return Variant::fromDouble(toDouble(v));
    case ParamType::Boolean: return Variant::fromBool(toBool(v));
    case ParamType::String:
        if (v.isNull()) throwError(ERR_TYPE_MISMATCH);
        return Variant::fromString(toHostString(v));
    case ParamType::Object:
        if (!v.isObject()) throwError(ERR_TYPE_MISMATCH);
        return v;
    case ParamType::Variant: return v;
    }
    return v;
}

BoundCall::BoundCall(std::vector<Variant> converted, DispArgs original, const std::vector<Param>& params)
    : m_values(std::move(converted)), m_original(original), m_params(params) {}

void BoundCall::setOut(size_t i, Variant v) {
    if (i >= m_values.size()) return;
    m_values[i] = v;
    if (i < m_original.size() && m_original[i].ref && i < m_params.size() && m_params[i].byRef)
        *m_original[i].ref = std::move(v);
}

BoundObject::BoundObject(String typeName) : m_typeName(std::move(typeName)) {}

BoundObject::BoundObject(String typeName, const MemberTable& table)
    : m_typeName(std::move(typeName)), m_table(&table) {}

BoundObject::LegacyMember& BoundObject::add(const String& name) {
    String key = foldCase(name);
    auto it = m_byName.find(key);
    if (it != m_byName.end()) return m_members[static_cast<size_t>(it->second - 1)];
    m_members.push_back(LegacyMember{});
    m_members.back().name = name;
    m_byName[key] = static_cast<DispId>(m_members.size());
    return m_members.back();
}

void BoundObject::method(const String& name, std::vector<Param> params, BoundFn fn,
                         std::optional<ParamType> result) {
    LegacyMember& m = add(name);
    m.params = std::move(params);
    m.call = std::move(fn);
    m.result = result;
    m.isProperty = false;
}

void BoundObject::property(const String& name, ParamType type, std::function<Variant(BoundCall&)> get,
                           std::function<void(BoundCall&, const Variant&)> let, std::vector<Param> params) {
    LegacyMember& m = add(name);
    m.params = std::move(params);
    m.result = type;
    m.get = std::move(get);
    m.let = std::move(let);
    m.isProperty = true;
}

void BoundObject::setDefaultMember(const String& name) {
    auto it = m_byName.find(foldCase(name));
    m_default = it == m_byName.end() ? DISPID_UNKNOWN : it->second;
}

DispId BoundObject::findMember(const String& name) {
    if (m_table) return m_table->find(name);
    auto it = m_byName.find(foldCase(name));
    return it == m_byName.end() ? DISPID_UNKNOWN : it->second;
}

// Converts the arguments for `params`: counts checked, left-out optionals filled with their default.
static std::vector<Variant> convertArgs(const std::vector<Param>& params, DispArgs args, size_t count) {
    if (count > params.size()) throwError(ERR_WRONG_ARGS);
    std::vector<Variant> out;
    out.reserve(params.size());
    for (size_t i = 0; i < params.size(); ++i) {
        const Param& p = params[i];
        if (i >= count || args[i].isMissing()) {
            if (!p.optional) throwError(i >= count ? ERR_WRONG_ARGS : ERR_NOT_OPTIONAL);
            out.push_back(p.defaultValue.isMissing() ? p.defaultValue : convertTo(p.defaultValue, p.type));
            continue;
        }
        out.push_back(convertTo(args[i].get(), p.type));
    }
    return out;
}

Variant BoundObject::invoke(DispId id, InvokeKind kind, DispArgs args) {
    if (m_table) return m_table->invoke(*this, id, kind, args);
    if (id == DISPID_VALUE) id = m_default;
    if (id <= 0 || static_cast<size_t>(id) > m_members.size()) throwError(ERR_NO_SUCH_MEMBER);
    LegacyMember& m = m_members[static_cast<size_t>(id - 1)];
    if (kind == InvokeKind::Method || kind == InvokeKind::PropertyGet) {
        if (m.isProperty) {
            if (!m.get) throwError(ERR_WRONG_ARGS);
            BoundCall call(convertArgs(m.params, args, args.size()), args, m.params);
            return convertTo(m.get(call), *m.result);
        }
        BoundCall call(convertArgs(m.params, args, args.size()), args, m.params);
        Variant r = m.call(call);
        return m.result ? convertTo(r, *m.result) : r;
    }
    // Property assignment: the last argument is the new value.
    if (!m.isProperty || !m.let || args.empty())
        throwError(kind == InvokeKind::PropertySet && m.isProperty && m.let ? ERR_WRONG_ARGS
                                                                            : ERR_NO_SUCH_MEMBER);
    bool objectProp = *m.result == ParamType::Object;
    if ((kind == InvokeKind::PropertySet) != objectProp && *m.result != ParamType::Variant)
        throwError(objectProp ? ERR_OBJECT_REQUIRED : ERR_NO_SUCH_MEMBER);
    BoundCall call(convertArgs(m.params, args, args.size() - 1), args, m.params);
    m.let(call, convertTo(args.back().get(), *m.result));
    return Variant();
}

void MemberTable::add(Entry entry) {
    if ((entry.kind == MemberKind::Let || entry.kind == MemberKind::Set) && entry.params.empty())
        throw std::logic_error("an assignment entry needs its value parameter");
    const String key = foldCase(entry.name);
    auto [it, added] = m_byName.emplace(key, static_cast<DispId>(m_slots.size() + 1));
    if (added) m_slots.emplace_back();
    Slot& slot = m_slots[static_cast<size_t>(it->second - 1)];
    const int index = static_cast<int>(m_entries.size());
    switch (entry.kind) {
    case MemberKind::Method:
    case MemberKind::Get: slot.read = index; break;
    case MemberKind::Let: slot.let = index; break;
    case MemberKind::Set: slot.set = index; break;
    }
    m_entries.push_back(std::move(entry));
}

void MemberTable::setDefault(const char16_t* name) {
    m_default = name ? find(name) : DISPID_UNKNOWN;
}

DispId MemberTable::find(const String& name) const {
    auto it = m_byName.find(foldCase(name));
    return it == m_byName.end() ? DISPID_UNKNOWN : it->second;
}

// Converts the first indexArgs arguments for the entry's parameters (for an assignment, the value is
// the last argument and converts to the last parameter's type) and calls it.
Variant MemberTable::run(BoundObject& self, const Entry& e, DispArgs args, size_t indexArgs) const {
    const bool assigns = e.kind == MemberKind::Let || e.kind == MemberKind::Set;
    std::vector<Variant> converted;
    if (assigns) {
        const std::vector<Param> index(e.params.begin(), e.params.end() - 1);
        converted = convertArgs(index, args, indexArgs);
        converted.push_back(convertTo(args.back().get(), e.params.back().type));
    } else {
        converted = convertArgs(e.params, args, indexArgs);
    }
    if (!e.call)
        throw ScriptError(ERR_NOT_SUPPORTED, errorDescription(ERR_NOT_SUPPORTED) + u": " + self.typeName() +
                                                 u"." + e.name + u" " + e.unsupported);
    BoundCall call(std::move(converted), args, e.params);
    Variant result = e.call(self, call);
    if (assigns) return Variant();
    return e.type ? convertTo(result, *e.type) : result;
}

Variant MemberTable::invoke(BoundObject& self, DispId id, InvokeKind kind, DispArgs args) const {
    if (id == DISPID_VALUE) id = m_default;
    if (id <= 0 || static_cast<size_t>(id) > m_slots.size()) throwError(ERR_NO_SUCH_MEMBER);
    const Slot& slot = m_slots[static_cast<size_t>(id - 1)];
    auto entry = [this](int index) -> const Entry& { return m_entries[static_cast<size_t>(index)]; };
    if (kind == InvokeKind::Method || kind == InvokeKind::PropertyGet) {
        // A property that can only be assigned has nothing to read.
        if (slot.read < 0) throwError(slot.let >= 0 || slot.set >= 0 ? ERR_WRONG_ARGS : ERR_NO_SUCH_MEMBER);
        return run(self, entry(slot.read), args, args.size());
    }
    // Let takes a value, Set an object; a Variant property takes either through its Let side.
    int target = kind == InvokeKind::PropertyLet ? slot.let : slot.set;
    if (target < 0 && kind == InvokeKind::PropertySet && slot.let >= 0 &&
        entry(slot.let).params.back().type == ParamType::Variant)
        target = slot.let;
    if (target < 0)
        throwError(kind == InvokeKind::PropertyLet && slot.set >= 0 ? ERR_OBJECT_REQUIRED
                                                                    : ERR_NO_SUCH_MEMBER);
    if (args.empty()) throwError(ERR_WRONG_ARGS);
    return run(self, entry(target), args, args.size() - 1);
}

Variant invokeByName(Dispatch& obj, const String& name, InvokeKind kind, std::vector<Variant> args) {
    DispId id = obj.findMember(name);
    if (id == DISPID_UNKNOWN) throwError(ERR_NO_SUCH_MEMBER);
    std::vector<ArgSlot> slots;
    slots.reserve(args.size());
    for (auto& a : args)
        slots.emplace_back(std::move(a));
    return obj.invoke(id, kind, slots);
}

} // namespace vbs
