// Conversions between the engine's RGBA pictures and QImage for the clipboard and window capture.
#include "workspace/systemclipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstring>

namespace qv::workspace {

namespace {

std::optional<imaging::Rgba8Image> fromQImage(const QImage& source) {
    if (source.isNull()) return std::nullopt;
    const QImage image = source.convertToFormat(QImage::Format_RGBA8888);
    imaging::Rgba8Image out;
    out.width = image.width();
    out.height = image.height();
    out.pixels.resize(size_t(out.width) * size_t(out.height) * 4);
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.pixels.data() + size_t(y) * size_t(out.width) * 4, image.constScanLine(y),
                    size_t(out.width) * 4);
    return out;
}

} // namespace

void SystemClipboard::setImage(const imaging::Rgba8Image& image) {
    const QImage view(image.pixels.data(), image.width, image.height, image.width * 4,
                      QImage::Format_RGBA8888);
    QGuiApplication::clipboard()->setImage(view.copy());
}

std::optional<imaging::Rgba8Image> SystemClipboard::image() {
    return fromQImage(QGuiApplication::clipboard()->image());
}

std::optional<imaging::Rgba8Image> captureWindow(int64_t handle) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    return fromQImage(screen->grabWindow(WId(handle)).toImage());
}

} // namespace qv::workspace
