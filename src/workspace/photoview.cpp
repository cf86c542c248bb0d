// PhotoView: loading with deferred decoding and the reduction to the view's size at paint time.
#include "workspace/photoview.h"

#include "imaging/magickengine.h"
#include "support/paths.h"

namespace qv::workspace {

namespace {

constexpr int ReductionFactor = 8;

std::shared_ptr<imaging::ImagingEngine> makeViewEngine() {
    auto engine = std::make_shared<imaging::MagickEngine>();
    engine->setInitSetting(imaging::InitSetting::DeferredDecode, true);
    return engine;
}

} // namespace

PhotoView::PhotoView(QWidget* parent) : ImagingView(makeViewEngine(), parent) {}

bool PhotoView::loadPhoto(const QString& systemPath) {
    m_path.clear();
    m_photoSize = {};
    m_decodedFor = {};
    m_uniqueColors = -1;
    m_needsFit = false;
    bool shown = false;
    try {
        engine().load(systemPath.isEmpty() ? std::string() : support::toNativePath(systemPath).toStdString());
        shown = !systemPath.isEmpty();
    } catch (const std::exception&) {
        try {
            engine().load(std::string());
        } catch (const std::exception&) {
        }
    }
    if (shown) {
        m_path = systemPath;
        m_photoSize = QSize(engine().facts().width, engine().facts().height);
        m_needsFit = true;
    }
    imageChanged();
    return shown;
}

int PhotoView::uniqueColors() {
    if (m_uniqueColors >= 0) return m_uniqueColors;
    if (m_path.isEmpty()) return 0;
    if (m_decodedFor.isEmpty()) {
        try {
            m_uniqueColors = engine().uniqueColors();
        } catch (const std::exception&) {
            m_uniqueColors = 0;
        }
        return m_uniqueColors;
    }
    // The view holds a reduced picture: count on the full photo in an engine of its own.
    imaging::MagickEngine full;
    try {
        full.load(support::toNativePath(m_path).toStdString());
        m_uniqueColors = full.uniqueColors();
    } catch (const std::exception&) {
        m_uniqueColors = 0;
    }
    return m_uniqueColors;
}

void PhotoView::fitToView() {
    m_needsFit = false;
    if (m_path.isEmpty() || width() <= 0 || height() <= 0) return;
    const QSize target = m_photoSize.scaled(size(), Qt::KeepAspectRatio);
    // The engine decodes at a reduced JPEG scale leaving at least twice the target, then filters down.
    // That pays only when the decode can go to a quarter scale or below (the photo at least eight
    // times the view): at half scale the extra filter pass costs more than the smaller decode saves
    // (bench/panes). Otherwise the view is filled from the full decode.
    if (target.width() * ReductionFactor > m_photoSize.width() ||
        target.height() * ReductionFactor > m_photoSize.height()) {
        if (m_decodedFor.isEmpty()) return;
        // Grown to full size: the reduced picture is not enough any more.
    } else if (!m_decodedFor.isEmpty() && m_decodedFor.width() >= target.width() &&
               m_decodedFor.height() >= target.height()) {
        return;
    }
    try {
        if (!m_decodedFor.isEmpty() || engine().facts().width != m_photoSize.width() ||
            engine().facts().height != m_photoSize.height())
            engine().load(support::toNativePath(m_path).toStdString());
        m_decodedFor = {};
        if (target.width() * ReductionFactor <= m_photoSize.width() &&
            target.height() * ReductionFactor <= m_photoSize.height()) {
            engine().resize(std::max(target.width(), 1), std::max(target.height(), 1));
            m_decodedFor = target;
        }
    } catch (const std::exception&) {
        // The view keeps whatever the engine holds; a failed reduction only costs speed.
    }
    imageChanged();
}

void PhotoView::paintEvent(QPaintEvent* event) {
    if (m_needsFit) fitToView();
    ImagingView::paintEvent(event);
}

void PhotoView::resizeEvent(QResizeEvent* event) {
    ImagingView::resizeEvent(event);
    if (!m_path.isEmpty()) m_needsFit = true;
}

} // namespace qv::workspace
