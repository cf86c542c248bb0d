// The in-process clipboard of console mode.
#include "effects/inprocessclipboard.h"

namespace qv::effects {

void InProcessClipboard::setImage(const imaging::Rgba8Image& image) {
    std::lock_guard lock(m_mutex);
    m_image = image;
}

std::optional<imaging::Rgba8Image> InProcessClipboard::image() {
    std::lock_guard lock(m_mutex);
    return m_image;
}

void InProcessClipboard::clear() {
    std::lock_guard lock(m_mutex);
    m_image.reset();
}

InProcessClipboard& processClipboard() {
    static InProcessClipboard clipboard;
    return clipboard;
}

} // namespace qv::effects
