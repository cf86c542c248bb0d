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

EngineObject::EngineObject(std::shared_ptr<imaging::ImagingEngine> engine)
    : vbs::BoundObject(u"ImagingEngine"), m_engine(std::move(engine)) {
    installConsoleDefaults(*m_engine);
    imaging::ImagingEngine& e = *m_engine;
    property(u"FileName", ParamType::String, [&e](BoundCall&) { return Variant::fromString(systemPath(e.fileName())); });
    property(u"Width", ParamType::Long, [&e](BoundCall&) { return Variant::fromInt32(e.width()); });
    property(u"Height", ParamType::Long, [&e](BoundCall&) { return Variant::fromInt32(e.height()); });
    property(u"BPP", ParamType::Integer, [&e](BoundCall&) { return Variant::fromInt32(e.bitsPerPixel()); });
    property(u"FileSize", ParamType::Long,
             [&e](BoundCall&) { return Variant::fromDouble(static_cast<double>(e.fileSize())); });
    property(u"IFormat", ParamType::Integer, [&e](BoundCall&) { return Variant::fromInt32(e.fileFormat()); });
    property(u"ImagError", ParamType::Integer,
             [&e](BoundCall&) { return Variant::fromInt32(e.lastError()); });
    property(u"SaveFileName", ParamType::String,
             [&e](BoundCall&) { return Variant::fromString(systemPath(e.saveFileName())); });
    property(u"SaveFileType", ParamType::Integer,
             [&e](BoundCall&) { return Variant::fromInt32(e.saveFileType()); });
    property(u"hWnd", ParamType::Long,
             [&e](BoundCall&) { return Variant::fromInt32(windowHandleAsLong(e.windowHandle())); });
}

Variant EngineObject::invoke(vbs::DispId id, vbs::InvokeKind kind, vbs::DispArgs args) {
    try {
        return BoundObject::invoke(id, kind, args);
    } catch (...) {
        rethrowAsScriptError(m_engine->fileName());
    }
}

EngineObject* EngineObject::from(const vbs::Object& object) {
    return dynamic_cast<EngineObject*>(object.get());
}

vbs::Object makeEngineObject(std::shared_ptr<imaging::ImagingEngine> engine) {
    return vbs::Object(new EngineObject(std::move(engine)));
}

} // namespace qv::effects
