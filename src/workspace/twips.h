// Twips (1/1440 inch) to pixels and back at a widget's logical resolution: every window of the program
// lays itself out in twips, 15 to a pixel at 96 dpi.
#pragma once

#include <QRect>

class QWidget;

namespace qv::workspace {

// Twips per pixel at the widget's logical dpi (15 at 96 dpi; 15 when the dpi is unknown).
double twipsPerPixel(const QWidget* widget);
int twipsToPixels(const QWidget* widget, int twips);
int pixelsToTwips(const QWidget* widget, int pixels);
// Places child at a rectangle given in twips; a negative size becomes zero (moves never fail).
void placeTwips(QWidget* child, int left, int top, int width, int height);

} // namespace qv::workspace
