// EngineObject: an imaging engine as scripts see it (Progress.engine_IX), the object FX.Init takes.
#pragma once

#include "imaging/imagingengine.h"
#include "vbscript/binding.h"

#include <memory>

namespace qv::effects {

// A script object wrapping one ImagingEngine. Scripts read the facts of its image (FileName, Width,
// Height, BPP, FileSize, IFormat, ImagError, SaveFileName, SaveFileType, hWnd), all read-only; FX.Init
// finds the engine through engineOf. The object shares ownership of the engine, so an FX object that
// holds it keeps the engine alive.
//
// Making the object prepares the engine for console use: saves go through the atomic replace, Copy
// and Paste use the in-process clipboard and window capture raises a clear error. The windowed program
// installs its system clipboard, window capture and window handle on the engine after making the
// object.
class EngineObject final : public vbs::BoundObject {
public:
    explicit EngineObject(std::shared_ptr<imaging::ImagingEngine> engine);

    imaging::ImagingEngine& engine() const { return *m_engine; }
    const std::shared_ptr<imaging::ImagingEngine>& sharedEngine() const { return m_engine; }

    // Errors of the engine reach the script with Source "FX", as FX's own do.
    vbs::Variant invoke(vbs::DispId id, vbs::InvokeKind kind, vbs::DispArgs args) override;

    // The engine behind a script object, or nullptr when the object is no engine object.
    static EngineObject* from(const vbs::Object& object);

private:
    static const vbs::MemberTable& table();

    std::shared_ptr<imaging::ImagingEngine> m_engine;
};

// A new engine object as a script value.
vbs::Object makeEngineObject(std::shared_ptr<imaging::ImagingEngine> engine);

// The console defaults named above, for engines that get no engine object (the preview views).
void installConsoleDefaults(imaging::ImagingEngine& engine);

// The window handle as the Long a script sees: the low 32 bits, which is what identifies a window on
// every platform the program runs on.
int32_t windowHandleAsLong(int64_t handle);

} // namespace qv::effects
