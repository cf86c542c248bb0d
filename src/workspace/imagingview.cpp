// The imaging view: fetches the engine's picture on demand and paints it scaled to fit.
#include "workspace/imagingview.h"

#include <QPainter>

namespace qv::workspace {

ImagingView::ImagingView(std::shared_ptr<imaging::ImagingEngine> engine, QWidget* parent)
    : QWidget(parent), m_engine(std::move(engine)) {
    m_engine->setChangeListener([this] { imageChanged(); });
}

ImagingView::~ImagingView() {
    m_engine->setChangeListener({});
}

void ImagingView::imageChanged() {
    m_stale = true;
    update();
}

void ImagingView::refreshPicture() {
    m_stale = false;
    m_shown = QImage();
    imaging::Rgba8Image picture;
    try {
        picture = m_engine->exportRgba8();
    } catch (const std::exception&) {
        return; // nothing loaded, or the image cannot be shown: the view stays empty
    }
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() < size_t(picture.width) * size_t(picture.height) * 4)
        return;
    const QImage full(picture.pixels.data(), picture.width, picture.height, picture.width * 4,
                      QImage::Format_RGBA8888);
    // A photo of many megapixels is first sampled down to twice the view's size (fast), then
    // filtered to it, so a repaint during a batch costs milliseconds rather than a full smooth scale.
    // Scaling copies the pixels out of the engine's buffer, which goes away with `picture`.
    QImage source = full;
    if (full.width() > 4 * width() && full.height() > 4 * height())
        source = full.scaled(size() * 2, Qt::KeepAspectRatio, Qt::FastTransformation);
    m_shown = source.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (m_shown.constBits() == full.constBits()) m_shown = full.copy();
}

void ImagingView::paintEvent(QPaintEvent*) {
    if (m_stale) refreshPicture();
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (m_shown.isNull()) return;
    const QPoint at((width() - m_shown.width()) / 2, (height() - m_shown.height()) / 2);
    painter.drawImage(at, m_shown);
}

void ImagingView::resizeEvent(QResizeEvent*) {
    m_stale = true;
}

} // namespace qv::workspace
