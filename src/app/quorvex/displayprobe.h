// Whether a window can be shown: the display the environment names accepts a connection and Qt has
// its platform plugin.
#pragma once

namespace qv::app {

// True when a window can be shown: QT_QPA_PLATFORM names a platform, or the Wayland or X11 display
// named by WAYLAND_DISPLAY or DISPLAY accepts a connection and Qt has its platform plugin. Asked before
// any GUI application object exists.
bool displayAvailable();

} // namespace qv::app
