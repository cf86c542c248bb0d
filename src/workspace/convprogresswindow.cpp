// The progress window: layout in twips, visibility, geometry and the one-shot event pass.
#include "convprogresswindow.h"

#include "twips.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cmath>

namespace qv::workspace {

namespace layout = engine::progresslayout;

ConvProgressWindow::ConvProgressWindow(std::shared_ptr<imaging::ImagingEngine> imagingEngine,
                                       std::function<vbs::Object()> engineObject, QWidget* parent)
    : QWidget(parent), m_label(new QLabel(QString::fromLatin1(layout::LabelCaption), this)),
      m_view(new ImagingView(std::move(imagingEngine), this)),
      m_engineObjectFactory(std::move(engineObject)) {
    setObjectName(QStringLiteral("frmConvProgress"));
    m_label->setObjectName(QStringLiteral("Label1"));
    m_view->setObjectName(QStringLiteral("engine_IX"));
    setWindowTitle(QString::fromLatin1(layout::Caption));
    resize(toPixels(layout::ClientWidth), toPixels(layout::ClientHeight));
    const auto place = [this](QWidget* w, const QRect& r) {
        w->setGeometry(toPixels(r.left()), toPixels(r.top()), toPixels(r.width()), toPixels(r.height()));
    };
    place(m_label, layout::Label1);
    place(m_view, layout::EngineView);
}

double ConvProgressWindow::twipsPerPixel() const {
    return workspace::twipsPerPixel(this);
}

int ConvProgressWindow::toPixels(int twips) const {
    return twipsToPixels(this, twips);
}
int ConvProgressWindow::toTwips(int pixels) const {
    return pixelsToTwips(this, pixels);
}

void ConvProgressWindow::show() {
    QWidget::show();
    // The offscreen platform (tests, servers) has no stacking order and says so on every call.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) raise();
}

QRect ConvProgressWindow::geometryTwips() const {
    const QRect frame = frameGeometry();
    return {toTwips(frame.x()), toTwips(frame.y()), toTwips(frame.width()), toTwips(frame.height())};
}

void ConvProgressWindow::setGeometryTwips(const QRect& rect) {
    // Left, Top, Width and Height describe the outer frame, as for every window of the program.
    const QRect frame = frameGeometry();
    const QSize decoration = frame.size() - size();
    move(toPixels(rect.x()), toPixels(rect.y()));
    resize(std::max(toPixels(rect.width()) - decoration.width(), 0),
           std::max(toPixels(rect.height()) - decoration.height(), 0));
}

void ConvProgressWindow::doEvents() {
    QCoreApplication::processEvents();
}

vbs::Object ConvProgressWindow::engineObject() {
    if (!m_engineObject && m_engineObjectFactory) m_engineObject = m_engineObjectFactory();
    return m_engineObject;
}

} // namespace qv::workspace
