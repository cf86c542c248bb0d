// The picture object returned by FX.Picture.
#include "effects/pictureobject.h"

namespace qv::effects {

using vbs::BoundCall;
using vbs::ParamType;
using vbs::Variant;

const vbs::MemberTable& PictureObject::table() {
    using enum vbs::MemberKind;
    static const vbs::MemberTable members(
        u"Handle", std::vector<vbs::Member<PictureObject>>{
                       {u"Handle",
                        Get,
                        {},
                        [](PictureObject& p, BoundCall&) { return Variant::fromInt32(p.m_handle); },
                        ParamType::Long},
                       {u"Width",
                        Get,
                        {},
                        [](PictureObject& p, BoundCall&) { return Variant::fromInt32(p.m_width); },
                        ParamType::Long},
                       {u"Height",
                        Get,
                        {},
                        [](PictureObject& p, BoundCall&) { return Variant::fromInt32(p.m_height); },
                        ParamType::Long},
                   });
    return members;
}

PictureObject::PictureObject(std::shared_ptr<imaging::ImagingEngine> engine, int32_t width, int32_t height,
                             int32_t handle)
    : vbs::BoundObject(u"Picture", table()), m_engine(std::move(engine)), m_width(width), m_height(height),
      m_handle(handle) {}

std::optional<imaging::Rgba8Image> PictureObject::pixels() const {
    if (!m_engine || m_engine->imageHandle() != m_handle) return std::nullopt;
    return m_engine->exportRgba8();
}

} // namespace qv::effects
