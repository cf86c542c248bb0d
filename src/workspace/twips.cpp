// Twips conversions at the screen's logical dpi, shared by every window and pane.
#include "workspace/twips.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace qv::workspace {

double twipsPerPixel(const QWidget* widget) {
    const int dpi = widget ? widget->logicalDpiX() : 0;
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

int twipsToPixels(const QWidget* widget, int twips) {
    return int(std::lround(twips / twipsPerPixel(widget)));
}

int pixelsToTwips(const QWidget* widget, int pixels) {
    return int(std::lround(pixels * twipsPerPixel(widget)));
}

void placeTwips(QWidget* child, int left, int top, int width, int height) {
    child->setGeometry(twipsToPixels(child, left), twipsToPixels(child, top),
                       std::max(twipsToPixels(child, width), 0), std::max(twipsToPixels(child, height), 0));
}

} // namespace qv::workspace
