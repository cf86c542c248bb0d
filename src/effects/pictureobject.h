// PictureObject: what FX.Picture returns, the current image as a picture with Width, Height, Handle.
#pragma once

#include "imaging/imagingengine.h"
#include "vbscript/binding.h"

#include <memory>

namespace qv::effects {

// Width and Height in pixels and the engine's handle of the image, taken when the picture was made;
// Handle is the default member, as for a standard picture. The pixels are read from the engine only
// when the program asks for them (pixels()), so a script that just reads the size costs no copy.
class PictureObject final : public vbs::BoundObject {
public:
    PictureObject(std::shared_ptr<imaging::ImagingEngine> engine, int32_t width, int32_t height,
                  int32_t handle);

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    int32_t handle() const { return m_handle; }
    // An 8-bit copy of the engine's image, or nothing when the engine has moved on to another image.
    std::optional<imaging::Rgba8Image> pixels() const;

private:
    static const vbs::MemberTable& table();

    std::shared_ptr<imaging::ImagingEngine> m_engine;
    int32_t m_width;
    int32_t m_height;
    int32_t m_handle;
};

} // namespace qv::effects
