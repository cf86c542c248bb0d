// Declarative binding of C++ classes as script objects: members declared with automation parameter
// types, arguments converted (and checked) before the member runs.
#pragma once

#include "vbscript/dispatch.h"

#include <optional>
#include <unordered_map>
#include <vector>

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
    // The last parameter only: it takes any number of arguments (none included), passed unconverted.
    bool rest = false;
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
inline Param restOf(const char16_t* name = nullptr) {
    return Param{ParamType::Variant, true, Variant::missing(), true, name, true};
}

// Arguments of one call to a bound member, already converted to the declared types. Converting never
// changes the caller's variable; only setOut writes back, and only to a by-reference argument.
class BoundCall {
public:
    BoundCall(std::span<Variant> converted, DispArgs original, const std::vector<Param>& params);

    size_t size() const { return m_values.size(); }
    bool isMissing(size_t i) const { return i >= m_values.size() || m_values[i].isMissing(); }
    const Variant& operator[](size_t i) const { return at(i); }
    int16_t integer(size_t i) const { return at(i).int16Value(); }
    int32_t longValue(size_t i) const { return at(i).int32Value(); }
    float single(size_t i) const { return at(i).singleValue(); }
    double number(size_t i) const { return at(i).doubleValue(); }
    bool boolean(size_t i) const { return at(i).boolValue(); }
    const String& string(size_t i) const { return at(i).stringValue(); }
    const Object& object(size_t i) const { return at(i).objectValue(); }
    // Assigns to a by-reference parameter: the caller's variable changes (ignored for a by-value one).
    void setOut(size_t i, Variant v);

private:
    const Variant& at(size_t i) const; // std::out_of_range past the last value

    std::span<Variant> m_values;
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
// object lists the member but this program has nothing behind it, and calling it raises 445 "Object
// doesn't support this action" followed by `unsupported`, which names the member and says why.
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
        // The member's function, kept as a plain function pointer of an erased type, and the thunk
        // that calls it with the object cast back to its class; both null for a placeholder.
        void (*fn)();
        Variant (*call)(void (*fn)(), BoundObject&, BoundCall&);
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
        using Fn = Variant (*)(T&, BoundCall&);
        for (const Member<T>& m : members) {
            auto thunk = [](void (*fn)(), BoundObject& self, BoundCall& c) {
                return reinterpret_cast<Fn>(fn)(static_cast<T&>(self), c);
            };
            add(Entry{m.name, m.kind, m.params, m.type, m.fn ? reinterpret_cast<void (*)()>(m.fn) : nullptr,
                      m.fn ? +thunk : nullptr, m.unsupported});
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

// Base class for host objects. A class describes its members once, as a static MemberTable handed
// to this constructor, and every object of the class dispatches through it:
//   static const MemberTable& table() {
//       static const MemberTable members(nullptr, std::vector<Member<Picture>>{
//           {u"Width", MemberKind::Get, {}, [](Picture& p, BoundCall&) { ... }, ParamType::Long}});
//       return members;
//   }
class BoundObject : public Dispatch {
public:
    // An object with no members. typeName is a literal, so an object costs no copy of it.
    explicit BoundObject(const char16_t* typeName);
    BoundObject(const char16_t* typeName, const MemberTable& table);

    DispId findMember(const String& name) override { return m_table->find(name); }
    Variant invoke(DispId id, InvokeKind kind, DispArgs args) override {
        return m_table->invoke(*this, id, kind, args);
    }
    String typeName() const override { return m_typeName; }
    const void* memberTable() const override { return m_table; }

private:
    const char16_t* m_typeName;
    const MemberTable* m_table;
};

// Converts a value to a declared parameter type the way automation does: numbers to the nearest
// integer (halves to even), numeric text to numbers; Type mismatch or Overflow when impossible.
Variant convertTo(const Variant& v, ParamType type);

} // namespace vbs
