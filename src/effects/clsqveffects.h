// clsQVEffects: the FX object that every run script talks to, a scripting face over one imaging engine.
#pragma once

#include "imaging/imagingengine.h"
#include "vbscript/binding.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace qv::support {
class UserInterface;
}

namespace qv::effects {

class RunContext;
enum class MetadataStrip;

// The members of FX, bound by name (any letter case) with their automation parameter types: the
// binding converts every argument before a member runs (Integer and Long to the nearest integer with
// halves to even, numeric text to numbers, Type mismatch or Overflow otherwise) and never changes the
// caller's variable. Left-out optional Variant arguments reach the engine as "not given".
//
// The object keeps one field, the engine object handed to Init; every setting lives in the engine.
// Paths cross the object in the system's "\" form and reach the engine as native paths. Errors of
// the engine reach the script with their VBScript number, Source "FX" and a description naming the
// file and the reason; nothing is trapped, and work done before a failing step stays done.
class clsQVEffects final : public vbs::BoundObject {
public:
    using Member = vbs::Member<clsQVEffects>;

    // ui shows MsgDisplay's box; nullptr means the process-wide user interface at the time of the call.
    explicit clsQVEffects(support::UserInterface* ui = nullptr);

    // Every member of FX, described once: names, kinds, parameter types and names, functions.
    static const vbs::MemberTable& table();

    vbs::Variant invoke(vbs::DispId id, vbs::InvokeKind kind, vbs::DispArgs args) override;

    // What Init does: keeps the engine of an EngineObject, switches the three Init settings on and
    // routes saves through the atomic replace. Type mismatch when the object is no engine object.
    void init(const vbs::Object& engineObject);
    // The batch run this object works in: PhotoIndex and PhotoCount read it and every save goes
    // through its rules. Without one, PhotoIndex and PhotoCount are 0 and saves go where they are named.
    void setRunContext(std::shared_ptr<RunContext> context);
    // The engine given to Init, or nullptr before.
    imaging::ImagingEngine* engine() const { return m_engine; }
    // The engine given to Init; Object variable not set (91) before.
    imaging::ImagingEngine& eng() const;

    // The members with logic of their own, callable from C++ as scripts call them.
    void colorize(int32_t colour);
    void resizePercent(int16_t percent);
    void resizeAspect(int32_t maxWidth, int32_t maxHeight, bool stretch);
    void colorSeparation(int16_t type);

private:
    // The parts of the member table, by the file that implements them.
    static std::vector<Member> stateMembers();
    static std::vector<Member> saveOptionMembers();
    static std::vector<Member> informationMembers();
    static std::vector<Member> imageOperationMembers();
    static std::vector<Member> drawingMembers();

    void installFileWriter();

    vbs::Object m_engineObject;
    imaging::ImagingEngine* m_engine = nullptr;
    std::shared_ptr<RunContext> m_context;
    // FX.StripMetadata's choice for the saves that follow; shared with the engine's file writer.
    std::shared_ptr<std::optional<MetadataStrip>> m_strip = std::make_shared<std::optional<MetadataStrip>>();
    vbs::DispId m_imagErrorId = vbs::DISPID_UNKNOWN; // reading ImagError leaves it as it is
    support::UserInterface* m_ui;
};

// A new FX object as a script value.
vbs::Object makeEffectsObject(support::UserInterface* ui = nullptr);

// Paths between the script's "\" form and the engine's native form.
std::string nativePath(const vbs::String& systemPath);
vbs::String systemPath(const std::string& nativePath);

} // namespace qv::effects
