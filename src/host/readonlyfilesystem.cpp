// The read-only FileSystemObject proxy: refuses the changing members, wraps every object it returns.
#include "host/readonlyfilesystem.h"

#include "vbscript/errors.h"

#include <array>
#include <string_view>
#include <unordered_map>

namespace qv::host {

namespace {

// Members that create, write, copy, move or delete; every property assignment (Name, Attributes) is
// refused as well.
constexpr std::array<std::u16string_view, 14> ChangingMembers = {
    u"createfolder", u"deletefile", u"deletefolder",   u"copyfile",       u"movefile",
    u"copyfolder",   u"movefolder", u"createtextfile", u"delete",         u"copy",
    u"move",         u"write",      u"writeline",      u"writeblanklines"};

constexpr int32_t ForReading = 1;

// Calls arrive by id, so findMember notes the name behind an id and invoke decides by that name
// before it passes the call on to m_inner. Objects that come back are wrapped in turn, so a File
// got through the wrapper refuses Delete just as the FileSystemObject refuses DeleteFile.
class ReadOnlyObject : public vbs::Dispatch {
public:
    ReadOnlyObject(vbs::Object inner, std::shared_ptr<std::atomic<bool>> refused)
        : m_inner(std::move(inner)), m_refused(std::move(refused)) {}

    vbs::DispId findMember(const vbs::String& name) override {
        const vbs::DispId id = m_inner->findMember(name);
        // Stored case-folded, because invoke compares the name with lower-case literals.
        if (id != vbs::DISPID_UNKNOWN) m_names[id] = vbs::foldCase(name);
        return id;
    }

    vbs::Variant invoke(vbs::DispId id, vbs::InvokeKind kind, vbs::DispArgs args) override {
        if (kind == vbs::InvokeKind::PropertyLet || kind == vbs::InvokeKind::PropertySet) refuse();
        const auto found = m_names.find(id);
        const vbs::String name = found == m_names.end() ? vbs::String() : found->second;
        for (std::u16string_view changing : ChangingMembers)
            if (name == changing) refuse();
        // Text streams are opened for reading only, and never created on the way.
        if (name == u"opentextfile" &&
            (argument(args, 1, ForReading) != ForReading ||
             (args.size() > 2 && !args[2].isMissing() && vbs::toBool(args[2].get()))))
            refuse();
        // The mode is the first argument here but the second in OpenTextFile. Left out, it counts
        // as ForReading and the call passes; a mode of 2 is refused.
        if (name == u"openastextstream" && argument(args, 0, ForReading) != ForReading) refuse();
        return wrap(m_inner->invoke(id, kind, args));
    }

    vbs::String typeName() const override { return m_inner->typeName(); }

    // Enumeration hands out objects without going through invoke, so the items are wrapped here as
    // well.
    std::optional<std::vector<vbs::Variant>> newEnum() override {
        std::optional<std::vector<vbs::Variant>> items = m_inner->newEnum();
        if (items)
            for (vbs::Variant& item : *items)
                item = wrap(item);
        return items;
    }

private:
    static int32_t argument(vbs::DispArgs args, size_t index, int32_t missing) {
        if (args.size() <= index || args[index].isMissing()) return missing;
        return vbs::toInt32(args[index].get());
    }

    // The flag must be set before the throw, which does not return. It stays set even if the
    // script handles the error and goes on.
    [[noreturn]] void refuse() {
        *m_refused = true;
        vbs::throwError(vbs::ERR_PERMISSION_DENIED);
    }

    // Plain values and Nothing pass as they are. A new wrapper shares m_refused, so a refusal by a
    // File or a stream shows in the same flag as one by the FileSystemObject.
    vbs::Variant wrap(const vbs::Variant& value) const {
        if (!value.isObject() || value.isNothing()) return value;
        return vbs::Variant::fromObject(vbs::Object(new ReadOnlyObject(value.objectValue(), m_refused)));
    }

    vbs::Object m_inner;
    std::shared_ptr<std::atomic<bool>> m_refused;
    std::unordered_map<vbs::DispId, vbs::String> m_names;
};

} // namespace

vbs::Object readOnlyFileSystem(vbs::Object inner, std::shared_ptr<std::atomic<bool>> refused) {
    return vbs::Object(new ReadOnlyObject(std::move(inner), std::move(refused)));
}

} // namespace qv::host
