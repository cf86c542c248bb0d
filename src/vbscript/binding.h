// Declarative binding of C++ classes as script objects: members declared with automation parameter
// types, arguments converted (and checked) before the member runs.
#pragma once

#include "vbscript/dispatch.h"

#include <functional>
#include <initializer_list>
#include <unordered_map>

namespace vbs {

// Automation types a bound member can declare.
enum class ParamType : uint8_t { Integer, Long, Single, Double, Boolean, String, Variant, Object };

struct Param {
    ParamType type = ParamType::Variant;
    bool optional = false;
    // Used for a left-out optional argument; a missing() default lets the member see the omission.
    Variant defaultValue = Variant::missing();
    bool byRef = true; // automation members take parameters by reference unless declared by value
    const char16_t* name = nullptr; // as the reference and the editor's catalogue call it
};

inline Param param(ParamType t, const char16_t* name = nullptr) {
    return Param{t, false, Variant::missing(), true, name};
}
inline Param byVal(ParamType t, const char16_t* name = nullptr) {
    return Param{t, false, Variant::missing(), false, name};
}
inline Param optional(ParamType t, Variant def = Variant::missing(), const char16_t* name = nullptr) {
    return Param{t, true, std::move(def), true, name};
}

// Arguments of one call to a bound member, already converted to the declared types. Converting never
// changes the caller's variable; only setOut writes back, and only to a by-reference argument.
class BoundCall {
public:
    BoundCall(std::vector<Variant> converted, DispArgs original, const std::vector<Param>& params);

    size_t size() const { return m_values.size(); }
    bool isMissing(size_t i) const { return i >= m_values.size() || m_values[i].isMissing(); }
    const Variant& operator[](size_t i) const { return m_values.at(i); }
    int16_t integer(size_t i) const { return m_values.at(i).int16Value(); }
    int32_t longValue(size_t i) const { return m_values.at(i).int32Value(); }
    float single(size_t i) const { return m_values.at(i).singleValue(); }
    double number(size_t i) const { return m_values.at(i).doubleValue(); }
    bool boolean(size_t i) const { return m_values.at(i).boolValue(); }
    const String& string(size_t i) const { return m_values.at(i).stringValue(); }
    const Object& object(size_t i) const { return m_values.at(i).objectValue(); }
    // Assigns to a by-reference parameter: the caller's variable changes (ignored for a by-value one).
    void setOut(size_t i, Variant v);

private:
    std::vector<Variant> m_values;
    DispArgs m_original;
    const std::vector<Param>& m_params;
};

// What a table entry is to scripts: a method, or the read, Let or Set side of a property. A method
// may also be read as a property and a property read called as a method, as automation allows.
enum class MemberKind : uint8_t { Method, Get, Let, Set };

class BoundObject;

// One entry of an object's member table. For Let and Set the last parameter is the assigned value;
// those before it are index arguments. `type` is the property's type for Get (the value is converted
// to it) and the declared result type of a method, if any. An entry without fn is a placeholder: the
// object lists the member but this program has nothing behind it, and calling it raises 445 with
// `unsupported` as the reason.
template <class T> struct Member {
    const char16_t* name;
    MemberKind kind;
    std::vector<Param> params;
    Variant (*fn)(T& self, BoundCall& call) = nullptr;
    std::optional<ParamType> type{};
    const char16_t* unsupported = nullptr;
};

// A listed member this program does not implement (see Member).
template <class T>
Member<T> placeholder(const char16_t* name, MemberKind kind, std::vector<Param> params,
                      const char16_t* reason, std::optional<ParamType> type = std::nullopt) {
    return Member<T>{name, kind, std::move(params), nullptr, type, reason};
}

// The members of one class, built once from its Member tables (a class may join the tables of its
// bases to its own) and shared by all its objects; ids are positions in it.
class MemberTable {
public:
    struct Entry {
        String name;
        MemberKind kind;
        std::vector<Param> params;
        std::optional<ParamType> type;
        std::function<Variant(BoundObject&, BoundCall&)> call; // empty for a placeholder
        const char16_t* unsupported;
    };

    // defaultMember: the member reached by `obj` in value context and `obj(args)`, or nullptr.
    template <class... T>
    explicit MemberTable(const char16_t* defaultMember, const std::vector<Member<T>>&... parts) {
        (addAll(parts), ...);
        setDefault(defaultMember);
    }

    const std::vector<Entry>& entries() const { return m_entries; }
    DispId find(const String& name) const;
    Variant invoke(BoundObject& self, DispId id, InvokeKind kind, DispArgs args) const;

private:
    // The entries of one name: its read side (method or Get) and its Let and Set sides.
    struct Slot {
        int read = -1;
        int let = -1;
        int set = -1;
    };

    template <class T> void addAll(const std::vector<Member<T>>& members) {
        for (const Member<T>& m : members) {
            std::function<Variant(BoundObject&, BoundCall&)> call;
            if (m.fn)
                call = [fn = m.fn](BoundObject& self, BoundCall& c) { return fn(static_cast<T&>(self), c); };
            add(Entry{m.name, m.kind, m.params, m.type, std::move(call), m.unsupported});
        }
    }
    void add(Entry entry);
    void setDefault(const char16_t* name);
    Variant run(BoundObject& self, const Entry& e, DispArgs args, size_t indexArgs) const;

    std::vector<Entry> m_entries;
    std::vector<Slot> m_slots;                   // id = index + 1
    std::unordered_map<String, DispId> m_byName; // folded name
    DispId m_default = DISPID_UNKNOWN;
};

using BoundFn = std::function<Variant(BoundCall&)>;

// Base class for host objects. A class describes its members once, as a static MemberTable handed to
// this constructor; the older per-object form declares them in the constructor instead:
//   method(u"Resize", {param(ParamType::Long), param(ParamType::Long)}, [this](BoundCall& c) {...});
//   property(u"Width", ParamType::Long, getter, setter);
class BoundObject : public Dispatch {
public:
    explicit BoundObject(String typeName);
    BoundObject(String typeName, const MemberTable& table);

    DispId findMember(const String& name) override;
    Variant invoke(DispId id, InvokeKind kind, DispArgs args) override;
    String typeName() const override { return m_typeName; }
    const void* memberTable() const override { return m_table; }
    // The shared table, or nullptr for an object that declares its members itself.
    const MemberTable* members() const { return m_table; }

protected:
    // A method (also callable as a property get, as automation allows). `result` converts the
    // returned value to that type; without it the value is returned as is.
    void method(const String& name, std::vector<Param> params, BoundFn fn,
                std::optional<ParamType> result = std::nullopt);
    // A property of `type` with a read side and/or a write side (Let; Set when type is Object).
    // Extra `params` are index arguments before the value.
    void property(const String& name, ParamType type, std::function<Variant(BoundCall&)> get,
                  std::function<void(BoundCall&, const Variant&)> let = nullptr,
                  std::vector<Param> params = {});
    // The member reached by `obj` in value context and `obj(args)`.
    void setDefaultMember(const String& name);

private:
    struct LegacyMember {
        String name;
        std::vector<Param> params;
        BoundFn call;                                        // method
        std::optional<ParamType> result;                     // method result / property type
        std::function<Variant(BoundCall&)> get;              // property read
        std::function<void(BoundCall&, const Variant&)> let; // property write
        bool isProperty = false;
    };
    LegacyMember& add(const String& name);

    String m_typeName;
    const MemberTable* m_table = nullptr;
    std::vector<LegacyMember> m_members;         // id = index + 1
    std::unordered_map<String, DispId> m_byName; // folded name
    DispId m_default = DISPID_UNKNOWN;
};

// Converts a value to a declared parameter type the way automation does: numbers to the nearest
// integer (halves to even), numeric text to numbers; Type mismatch or Overflow when impossible.
Variant convertTo(const Variant& v, ParamType type);

} // namespace vbs
