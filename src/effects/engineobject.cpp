// The script-visible imaging engine: read-only image facts and the console defaults of an engine.
#include "effects/engineobject.h"

#include "effects/clsqveffects.h"
#include "effects/fxerrors.h"
#include "effects/inprocessclipboard.h"
#include "imaging/magickengine.h"
#include "support/paths.h"
#include "support/settingsstore.h"

#include <QString>

#include <algorithm>

namespace qv::effects {

using vbs::BoundCall;
using vbs::ParamType;
using vbs::Variant;

int32_t windowHandleAsLong(int64_t handle) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(handle) & 0xFFFFFFFFu));
}

void installConsoleDefaults(imaging::ImagingEngine& engine) {
    engine.setFileWriter(atomicFileWriter());
    // The "Imaging" settings: the memory budget in MB (default 2048) and GraphicsMagick's worker
    // threads (0 = the default of 4).
    engine.setMemoryBudget(
        int64_t(std::max(
            64,
            support::ReadSetting(QStringLiteral("Imaging"), QStringLiteral("MemoryBudgetMB"), 2048).toInt()))
        << 20);
    imaging::setWorkerThreads(
        std::max(0, support::ReadSetting(QStringLiteral("Imaging"), QStringLiteral("Threads"), 0).toInt()));
    engine.setClipboard(&processClipboard());
    engine.setWindowCapture([](int64_t) -> std::optional<imaging::Rgba8Image> {
        throw imaging::ImagingError(imaging::ErrorCategory::InvalidArgument, std::string(),
                                    "CaptureWindow needs the windowed program: no display is available "
                                    "in console mode");
    });
}

const vbs::MemberTable& EngineObject::table() {
    using enum vbs::MemberKind;
    using Self = EngineObject;
    static const vbs::MemberTable members(
        nullptr,
        std::vector<vbs::Member<Self>>{
            {u"FileName",
             Get,
             {},
             [](Self& o, BoundCall&) { return Variant::fromString(systemPath(o.engine().facts().fileName)); },
             ParamType::String},
            {u"Width",
             Get,
             {},
             [](Self& o, BoundCall&) { return Variant::fromInt32(o.engine().facts().width); },
             ParamType::Long},
            {u"Height",
             Get,
             {},
             [](Self& o, BoundCall&) { return Variant::fromInt32(o.engine().facts().height); },
             ParamType::Long},
            {u"BPP",
             Get,
             {},
             [](Self& o, BoundCall&) { return Variant::fromInt32(o.engine().facts().bitsPerPixel); },
             ParamType::Integer},
            {u"FileSize",
             Get,
             {},
             [](Self& o, BoundCall&) {
                 return Variant::fromDouble(static_cast<double>(o.engine().facts().fileSize));
             },
             ParamType::Long},
            {u"IFormat",
             Get,
             {},
             [](Self& o, BoundCall&) { return Variant::fromInt32(o.engine().facts().format); },
             ParamType::Integer},
            {u"ImagError",
             Get,
             {},
             [](Self& o, BoundCall&) { return Variant::fromInt32(o.engine().lastError()); },
             ParamType::Integer},
            {u"SaveFileName",
             Get,
             {},
             [](Self& o, BoundCall&) {
                 return Variant::fromString(systemPath(o.engine().saveOptions().fileName));
             },
             ParamType::String},
            {u"SaveFileType",
             Get,
             {},
             [](Self& o, BoundCall&) { return Variant::fromInt32(o.engine().saveOptions().fileType); },
             ParamType::Integer},
            {u"hWnd",
             Get,
             {},
             [](Self& o, BoundCall&) {
                 return Variant::fromInt32(windowHandleAsLong(o.engine().windowHandle()));
             },
             ParamType::Long},
        });
    return members;
}

EngineObject::EngineObject(std::shared_ptr<imaging::ImagingEngine> engine)
    : vbs::BoundObject(u"ImagingEngine", table()), m_engine(std::move(engine)) {
    installConsoleDefaults(*m_engine);
}

Variant EngineObject::invoke(vbs::DispId id, vbs::InvokeKind kind, vbs::DispArgs args) {
    try {
        return BoundObject::invoke(id, kind, args);
    } catch (...) {
        rethrowAsScriptError(m_engine->facts().fileName);
    }
}

EngineObject* EngineObject::from(const vbs::Object& object) {
    return dynamic_cast<EngineObject*>(object.get());
}

vbs::Object makeEngineObject(std::shared_ptr<imaging::ImagingEngine> engine) {
    return vbs::Object(new EngineObject(std::move(engine)));
}

} // namespace qv::effects
