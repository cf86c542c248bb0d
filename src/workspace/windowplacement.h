// A window's position, size and state in section "Settings", keyed by the window's name ("frmScript"
// + "window", "left", "top", "width", "height"), positions and sizes in twips.
#pragma once

#include <QString>

class QWidget;

namespace qv::workspace {

// Writes the state (0 normal, 1 minimised, 2 maximised) and the normal bounds of the window.
void SaveWindowPlacement(QWidget* form, const QString& name);
// Moves the window to the stored bounds (defaults: its current ones), then sets the stored state.
void RestoreWindowPlacement(QWidget* form, const QString& name);

} // namespace qv::workspace
