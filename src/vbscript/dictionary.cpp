// Scripting.Dictionary: key normalisation, ordered storage with an open-addressing index, script members.
#include "vbscript/dictionary.h"

#include "vbscript/errors.h"

#include <cstring>
#include <functional>

namespace vbs {

namespace {

// Letter case folding for text-compare keys: ASCII, Latin-1, Greek and Cyrillic capitals.
char16_t foldLetter(char16_t c) {
    if (c >= u'A' && c <= u'Z') return c + 32;
    if (c < 0xC0) return c;
    if (c == 0x178) return 0xFF;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2)) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Latin Extended-A pairs alternate capital/small, with the parity flipping at U+0139..U+0148
        // and U+0179..U+017E.
        bool oddCapitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if ((c % 2 == 1) == oddCapitals) return c + 1;
    }
    return c;
}

[[noreturn]] void elementNotFound() {
    throw ScriptError(ERR_ELEMENT_NOT_FOUND, u"Element not found");
}

Variant arrayOf(std::vector<Variant> values) {
    auto arr = Array::create({static_cast<int32_t>(values.size()) - 1});
    arr->data = std::move(values);
    return Variant::fromArray(std::move(arr));
}

} // namespace

namespace {

// Finalising mix: pointer and small-number hashes would otherwise cluster under linear probing.
size_t finalMix(size_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
}

size_t hashOf(const DictionaryKey& k) {
    size_t h = std::hash<int>()(k.kind);
    switch (k.kind) {
    case DictionaryKey::Number:
    case DictionaryKey::Boolean:
    case DictionaryKey::Date:
    case DictionaryKey::Error: h ^= std::hash<double>()(k.number) * 31; break;
    case DictionaryKey::Text: h ^= std::hash<std::u16string_view>()(k.text) * 31; break;
    case DictionaryKey::Object: h ^= std::hash<const void*>()(k.object) * 31; break;
    default: break;
    }
    return finalMix(h);
}

// Equal texts, compared as memory (the character comparison goes one unit at a time).
bool sameText(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

// The hash makeKey gives a text key in binary compare mode, without making the key.
size_t hashOfText(std::u16string_view text) {
    return finalMix(std::hash<int>()(DictionaryKey::Text) ^ std::hash<std::u16string_view>()(text) * 31);
}

} // namespace

DictionaryKey DictionaryStore::makeKey(const Variant& v) const {
    DictionaryKey k;
    switch (v.type()) {
    case VT_EMPTY: k.kind = DictionaryKey::Empty; break;
    case VT_NULL: k.kind = DictionaryKey::Null; break;
    case VT_INTEGER:
    case VT_LONG:
    case VT_SINGLE:
    case VT_DOUBLE:
    case VT_CURRENCY:
    case VT_BYTE:
        k.kind = DictionaryKey::Number;
        k.number = toDouble(v);
        if (k.number == 0) k.number = 0; // -0 and 0 are one key
        break;
    case VT_BOOLEAN:
        k.kind = DictionaryKey::Boolean;
        k.number = v.boolValue() ? 1 : 0;
        break;
    case VT_DATE:
        k.kind = DictionaryKey::Date;
        k.number = v.dateValue();
        break;
    case VT_ERROR:
        k.kind = DictionaryKey::Error;
        k.number = v.errorValue();
        break;
    case VT_STRING:
        k.kind = DictionaryKey::Text;
        k.text = v.stringValue();
        if (m_compareMode != 0)
            for (auto& c : k.text)
                c = foldLetter(c);
        break;
    case VT_OBJECT:
        k.kind = DictionaryKey::Object;
        k.object = v.objectValue().get();
        break;
    default: throwError(ERR_TYPE_MISMATCH); // arrays cannot be keys
    }
    k.hash = hashOf(k);
    return k;
}

void DictionaryStore::setCompareMode(int mode) {
    if (mode < 0 || m_live != 0) throwError(ERR_INVALID_CALL);
    m_compareMode = mode;
}

size_t DictionaryStore::probe(const DictionaryKey& key) const {
    size_t mask = m_slots.size() - 1;
    size_t firstRemoved = SIZE_MAX;
    for (size_t i = key.hash & mask;; i = (i + 1) & mask) {
        int32_t s = m_slots[i].entry;
        if (s == kFree) return firstRemoved != SIZE_MAX ? firstRemoved : i;
        if (s == kRemoved) {
            if (firstRemoved == SIZE_MAX) firstRemoved = i;
        } else if (m_slots[i].tag == static_cast<uint32_t>(key.hash) && m_entries[s].normalized == key) {
            return i;
        }
    }
}

int32_t DictionaryStore::indexOf(const DictionaryKey& key) const {
    if (m_slots.empty()) return kFree;
    int32_t s = m_slots[probe(key)].entry;
    return s >= 0 ? s : kFree;
}

// A string key in binary compare mode (the usual lookup) is found without copying its text into
// a key first; kFree when absent.
int32_t DictionaryStore::indexOfText(std::u16string_view text) const {
    if (m_slots.empty()) return kFree;
    // Scripts look one key up several times in a row (Exists, read, write): the entry found last is
    // compared first, which costs less than hashing the text again.
    if (const Entry* last = m_lastEntry; last && last->live && last->normalized.kind == DictionaryKey::Text &&
                                         sameText(last->normalized.text, text))
        return m_lastFound;
    const size_t hash = hashOfText(text);
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const int32_t s = m_slots[i].entry;
        if (s == kFree) return kFree;
        if (s >= 0 && m_slots[i].tag == static_cast<uint32_t>(hash)) {
            const DictionaryKey& k = m_entries[static_cast<size_t>(s)].normalized;
            if (k.kind == DictionaryKey::Text && sameText(k.text, text)) {
                m_lastEntry = &m_entries[static_cast<size_t>(s)];
                return m_lastFound = s;
            }
        }
    }
}

int32_t DictionaryStore::lookup(const Variant& key) const {
    if (key.isString() && m_compareMode == 0) return indexOfText(key.stringValue());
    return indexOf(makeKey(key));
}

void DictionaryStore::rebuild(size_t slotCount) {
    forgetLastFound(); // entry numbers change when holes are closed
    if (m_live != m_entries.size()) {
        // Removed entries leave holes; close them up.
        std::deque<Entry> kept;
        for (auto& e : m_entries)
            if (e.live) kept.push_back(std::move(e));
        m_entries = std::move(kept);
    }
    m_slots.assign(slotCount, Slot{kFree, 0});
    size_t mask = slotCount - 1;
    for (size_t n = 0; n < m_entries.size(); ++n) {
        size_t i = m_entries[n].normalized.hash & mask;
        while (m_slots[i].entry != kFree)
            i = (i + 1) & mask;
        m_slots[i] = Slot{static_cast<int32_t>(n), static_cast<uint32_t>(m_entries[n].normalized.hash)};
    }
    m_used = m_live;
}

size_t DictionaryStore::insert(DictionaryKey key, const Variant& original, Variant item) {
    if (m_entries.size() >= maxElements()) throwTooManyElements();
    if ((m_used + 1) * 3 > m_slots.size() * 2) {
        size_t slots = 16;
        while (slots * 2 < (m_live + 1) * 3)
            slots *= 2;
        rebuild(slots);
    }
    size_t slot = probe(key);
    if (m_slots[slot].entry == kFree) ++m_used;
    m_slots[slot] = Slot{static_cast<int32_t>(m_entries.size()), static_cast<uint32_t>(key.hash)};
    m_entries.push_back(Entry{original, std::move(item), std::move(key)});
    ++m_live;
    return m_entries.size() - 1;
}

bool DictionaryStore::contains(const Variant& key) const {
    return lookup(key) >= 0;
}

Variant* DictionaryStore::find(const Variant& key) {
    int32_t i = lookup(key);
    return i >= 0 ? &m_entries[i].item : nullptr;
}

bool DictionaryStore::add(const Variant& key, Variant item) {
    DictionaryKey k = makeKey(key);
    if (indexOf(k) >= 0) return false;
    insert(std::move(k), key, std::move(item));
    return true;
}

Variant& DictionaryStore::at(const Variant& key) {
    if (const int32_t found = lookup(key); found >= 0) return m_entries[static_cast<size_t>(found)].item;
    return m_entries[insert(makeKey(key), key, Variant())].item;
}

bool DictionaryStore::remove(const Variant& key) {
    if (m_slots.empty()) return false;
    size_t slot = probe(makeKey(key));
    int32_t i = m_slots[slot].entry;
    if (i < 0) return false;
    m_slots[slot].entry = kRemoved;
    --m_live;
    // Move the values out before releasing them: an object's Class_Terminate may run script code
    // that uses this dictionary.
    Entry gone = std::move(m_entries[i]);
    m_entries[i] = Entry{};
    m_entries[i].live = false;
    if (m_entries.size() > 32 && m_live < m_entries.size() / 2) rebuild(m_slots.size());
    return true;
}

void DictionaryStore::clear() {
    std::deque<Entry> old = std::move(m_entries);
    m_entries.clear();
    m_slots.clear();
    m_live = m_used = 0;
    forgetLastFound();
}

void DictionaryStore::rename(const Variant& from, const Variant& to) {
    int32_t i = indexOf(makeKey(from));
    if (i < 0) elementNotFound();
    DictionaryKey newKey = makeKey(to);
    if (newKey == m_entries[i].normalized) {
        m_entries[i].key = to;
        return;
    }
    if (indexOf(newKey) >= 0) throwError(ERR_KEY_EXISTS);
    m_slots[probe(m_entries[i].normalized)].entry = kRemoved;
    m_entries[i].key = to;
    m_entries[i].normalized = std::move(newKey);
    size_t slot = probe(m_entries[i].normalized);
    if (m_slots[slot].entry == kFree) ++m_used;
    m_slots[slot] = Slot{i, static_cast<uint32_t>(m_entries[i].normalized.hash)};
}

std::vector<Variant> DictionaryStore::liveValues(Variant Entry::*field) const {
    std::vector<Variant> out;
    out.reserve(m_live);
    for (const auto& e : m_entries)
        if (e.live) out.push_back(e.*field);
    return out;
}

std::vector<Variant> DictionaryStore::keys() const {
    return liveValues(&Entry::key);
}

std::vector<Variant> DictionaryStore::items() const {
    return liveValues(&Entry::item);
}

namespace {

enum DictionaryMember : DispId {
    Add = 1,
    Exists,
    Item,
    Key,
    Items,
    Keys,
    Remove,
    RemoveAll,
    Count,
    CompareMode
};

// The argument at i, which the member requires.
const Variant& required(DispArgs args, size_t i) {
    const Variant& v = args[i].get();
    if (v.isMissing()) throwError(ERR_NOT_OPTIONAL);
    return v;
}

} // namespace

DispId DictionaryObject::findMember(const String& name) {
    static const struct {
        const char16_t* name;
        DispId id;
    } kNames[] = {{u"Add", Add},       {u"Exists", Exists},
                  {u"Item", Item},     {u"Key", Key},
                  {u"Items", Items},   {u"Keys", Keys},
                  {u"Remove", Remove}, {u"RemoveAll", RemoveAll},
                  {u"Count", Count},   {u"CompareMode", CompareMode}};
    for (const auto& m : kNames)
        if (equalsNoCase(name, m.name)) return m.id;
    return DISPID_UNKNOWN;
}

// A fixed member table with a switch: dictionaries sit in inner loops, so a call must not
// allocate.
Variant DictionaryObject::invoke(DispId id, InvokeKind kind, DispArgs args) {
    bool read = kind == InvokeKind::Method || kind == InvokeKind::PropertyGet;
    auto expect = [&](size_t count, bool readKind) {
        if (read != readKind || args.size() != count) throwError(ERR_WRONG_ARGS);
    };
    switch (id == DISPID_VALUE ? DispId(Item) : id) {
    case Add:
        expect(2, true);
        if (!m_store.add(required(args, 0), required(args, 1))) throwError(ERR_KEY_EXISTS);
        return Variant();
    case Exists: expect(1, true); return Variant::fromBool(m_store.contains(required(args, 0)));
    case Item:
        if (read) {
            expect(1, true);
            return m_store.at(required(args, 0));
        }
        expect(2, false);
        m_store.at(required(args, 0)) = args[1].get();
        return Variant();
    case Key:
        expect(2, false);
        m_store.rename(required(args, 0), required(args, 1));
        return Variant();
    case Items: expect(0, true); return arrayOf(m_store.items());
    case Keys: expect(0, true); return arrayOf(m_store.keys());
    case Remove:
        expect(1, true);
        if (!m_store.remove(required(args, 0))) elementNotFound();
        return Variant();
    case RemoveAll:
        expect(0, true);
        m_store.clear();
        return Variant();
    case Count: expect(0, true); return Variant::fromInt32(static_cast<int32_t>(m_store.size()));
    case CompareMode:
        if (read) {
            expect(0, true);
            return Variant::fromInt32(m_store.compareMode());
        }
        expect(1, false);
        m_store.setCompareMode(toInt32(args[0].get()));
        return Variant();
    default: throwError(ERR_NO_SUCH_MEMBER);
    }
}

const void* DictionaryObject::memberTable() const {
    static const char table = 0;
    return &table;
}

Object newDictionary(Engine* engine) {
    auto* d = new DictionaryObject();
    Object obj(d);
    if (engine)
        d->setHolderToken(engine->trackHolder([d] {
            // Moved out first: releasing the values may release this dictionary itself.
            DictionaryStore old;
            std::swap(old, d->store());
        }));
    return obj;
}

} // namespace vbs
