// Scripting.Dictionary: an insertion-ordered map from Variant keys to Variant items.
#pragma once

#include "vbscript/dispatch.h"
#include "vbscript/engine.h"

#include <deque>
#include <vector>

namespace vbs {

constexpr int32_t ERR_ELEMENT_NOT_FOUND = 32811;

// The key a Variant stands for. Numbers of every numeric subtype with the same value are one key
// (1, 1& and 1.0), but a number and its text are two ("1" <> 1); objects are keys by identity.
// Under text compare, string keys ignore letter case.
struct DictionaryKey {
    enum Kind : uint8_t { Empty, Null, Number, Boolean, Date, Text, Object, Error } kind = Empty;
    double number = 0;
    String text;
    const void* object = nullptr;
    size_t hash = 0; // computed once by the store, so lookups never re-hash stored keys
    bool operator==(const DictionaryKey& o) const = default;
};

// Plain storage, independent of the script interface.
class DictionaryStore {
public:
    DictionaryStore() = default;
    // Moved, never copied: the last-found entry it keeps points into its own entries.
    DictionaryStore(const DictionaryStore&) = delete;
    DictionaryStore& operator=(const DictionaryStore&) = delete;
    DictionaryStore(DictionaryStore&&) = default;
    DictionaryStore& operator=(DictionaryStore&&) = default;

    // 0 binary, 1 text, 2 database (compared like text).
    void setCompareMode(int mode);
    int compareMode() const { return m_compareMode; }

    size_t size() const { return m_live; }
    bool contains(const Variant& key) const;
    // Null when the key is absent.
    Variant* find(const Variant& key);
    // Adds key → item; false when the key is present already.
    bool add(const Variant& key, Variant item);
    // The item for key, added as Empty when absent (as reading Item does).
    Variant& at(const Variant& key);
    bool remove(const Variant& key);
    void clear();
    // Renames a key; 32811 when `from` is absent, 457 when `to` is present.
    void rename(const Variant& from, const Variant& to);
    std::vector<Variant> keys() const;
    std::vector<Variant> items() const;

private:
    struct Entry {
        Variant key;
        Variant item;
        DictionaryKey normalized;
        bool live = true;
    };
    static constexpr int32_t kFree = -1;
    static constexpr int32_t kRemoved = -2;

    DictionaryKey makeKey(const Variant& key) const;
    // The slot holding `key`, or the slot where it would go (kFree or kRemoved).
    size_t probe(const DictionaryKey& key) const;
    int32_t indexOf(const DictionaryKey& key) const;
    int32_t indexOfText(std::u16string_view text) const;
    int32_t lookup(const Variant& key) const;                     // the entry number for key, or kFree
    std::vector<Variant> liveValues(Variant Entry::*field) const; // keys() or items() in order
    size_t insert(DictionaryKey key, const Variant& original, Variant item);
    void rebuild(size_t slotCount);

    // Entries in insertion order (removed ones stay as holes until the next rebuild) and an
    // open-addressing index of entry numbers over them, kept at most two thirds full. This keeps a
    // lookup to one probe sequence over a flat array instead of a chain of separate nodes.
    std::deque<Entry> m_entries; // a deque: growing never moves the entries
    struct Slot {
        int32_t entry; // entry number, kFree or kRemoved
        uint32_t tag;  // low hash bits, so most mismatches are rejected without reading the entry
    };
    std::vector<Slot> m_slots;
    size_t m_live = 0;
    size_t m_used = 0; // live entries plus removed markers in m_slots
    // The entry the last text lookup found (entries never move while they are kept).
    mutable int32_t m_lastFound = kFree;
    mutable const Entry* m_lastEntry = nullptr;
    void forgetLastFound() {
        m_lastFound = kFree;
        m_lastEntry = nullptr;
    }
    int m_compareMode = 0;
};

// The script object: Add, Exists, Item (default), Key, Items, Keys, Remove, RemoveAll, Count,
// CompareMode; For Each runs over the keys.
class DictionaryObject : public Dispatch {
public:
    DispId findMember(const String& name) override;
    Variant invoke(DispId id, InvokeKind kind, DispArgs args) override;
    String typeName() const override { return u"Dictionary"; }
    const void* memberTable() const override;
    std::optional<std::vector<Variant>> newEnum() override { return m_store.keys(); }
    DictionaryStore& store() { return m_store; }
    void setHolderToken(Engine::HolderToken token) { m_token = std::move(token); }

private:
    DictionaryStore m_store;
    Engine::HolderToken m_token;
};

// A new Dictionary; given the engine, it is emptied when the engine ends (see Engine::trackHolder).
Object newDictionary(Engine* engine = nullptr);

} // namespace vbs
