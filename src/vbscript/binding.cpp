// Declarative host-object binding: member tables, argument conversion and by-reference write-back.
#include "vbscript/binding.h"

#include "vbscript/errors.h"

#include <algorithm>
#include <array>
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

BoundCall::BoundCall(std::span<Variant> converted, DispArgs original, const std::vector<Param>& params)
    : m_values(converted), m_original(original), m_params(params) {}

const Variant& BoundCall::at(size_t i) const {
    if (i >= m_values.size()) throw std::out_of_range("bound call argument");
    return m_values[i];
}

void BoundCall::setOut(size_t i, Variant v) {
    if (i >= m_values.size()) return;
    m_values[i] = v;
    if (i < m_original.size() && m_original[i].ref && i < m_params.size() && m_params[i].byRef)
        *m_original[i].ref = std::move(v);
}

BoundObject::BoundObject(const char16_t* typeName) : m_typeName(typeName) {
    static const MemberTable none(nullptr);
    m_table = &none;
}

BoundObject::BoundObject(const char16_t* typeName, const MemberTable& table)
    : m_typeName(typeName), m_table(&table) {}

// How many values a call with `count` arguments has for `params`: one per parameter, or per argument
// past a rest parameter. Too many arguments raise 450.
static size_t valueCount(std::span<const Param> params, size_t count) {
    const bool rest = !params.empty() && params.back().rest;
    const size_t fixed = rest ? params.size() - 1 : params.size();
    if (count > fixed && !rest) throwError(ERR_WRONG_ARGS);
    return std::max(fixed, count);
}

// Converts the arguments for `params` into out: left-out optionals take their default, a trailing
// rest parameter takes the remaining arguments as they are.
static void convertArgs(std::span<const Param> params, DispArgs args, size_t count, std::span<Variant> out) {
    const size_t fixed = !params.empty() && params.back().rest ? params.size() - 1 : params.size();
    for (size_t i = 0; i < fixed; ++i) {
        const Param& p = params[i];
        if (i >= count || args[i].isMissing()) {
            if (!p.optional) throwError(i >= count ? ERR_WRONG_ARGS : ERR_NOT_OPTIONAL);
            out[i] = p.defaultValue.isMissing() ? p.defaultValue : convertTo(p.defaultValue, p.type);
            continue;
        }
        out[i] = convertTo(args[i].get(), p.type);
    }
    for (size_t i = fixed; i < count; ++i)
        out[i] = args[i].get();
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
    const std::span<const Param> params(e.params);
    const std::span<const Param> given = assigns ? params.first(params.size() - 1) : params;
    const size_t count = valueCount(given, indexArgs) + (assigns ? 1 : 0);
    CallValues<8> storage(count);
    const std::span<Variant> values(storage.data(), count);
    convertArgs(given, args, indexArgs, values);
    if (assigns) values.back() = convertTo(args.back().get(), params.back().type);
    if (!e.call)
        throw ScriptError(ERR_NOT_SUPPORTED, errorDescription(ERR_NOT_SUPPORTED) + u": " + e.unsupported);
    BoundCall call(values, args, e.params);
    Variant result = e.call(e.fn, self, call);
    if (assigns) return Variant();
    if (e.type) return convertTo(result, *e.type);
    return result;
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
