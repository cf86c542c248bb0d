// The progress window: layout in twips, visibility, geometry and the one-shot event pass.
#include "workspace/convprogresswindow.h"

#include "workspace/systemclipboard.h"
#include "workspace/twips.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <utility>

namespace qv::workspace {

namespace layout = host::progresslayout;

QString elideCaption(const QString& text, const QFontMetrics& font, int width) {
    if (font.horizontalAdvance(text) <= width) return text;
    const qsizetype first = text.indexOf(QLatin1Char('\\'));
    const qsizetype last = text.lastIndexOf(QLatin1Char('\\'));
    if (first >= 0) {
        const QString before = text.left(first);
        const QString folder = text.mid(first, last - first + 1);
        const QString name = text.mid(last + 1);
        const int room = width - font.horizontalAdvance(before) - font.horizontalAdvance(name);
        const QString ellipsis(QChar(0x2026));
        if (room >= font.horizontalAdvance(ellipsis + QStringLiteral("\\")))
            return before + font.elidedText(folder, Qt::ElideMiddle, room) + name;
    }
    return font.elidedText(text, Qt::ElideLeft, width);
}

ConvProgressWindow::ConvProgressWindow(std::shared_ptr<imaging::ImagingEngine> imagingEngine,
                                       std::function<vbs::Object()> engineObject, QWidget* parent)
    : QWidget(parent), m_labelCaption(QString::fromLatin1(layout::LabelCaption)),
      m_label(new QLabel(m_labelCaption, this)), m_view(new ImagingView(std::move(imagingEngine), this)),
      m_engineObjectFactory(std::move(engineObject)) {
    setObjectName(QStringLiteral("frmConvProgress"));
    m_label->setObjectName(QStringLiteral("Label1"));
    m_view->setObjectName(QStringLiteral("engine_IX"));
    setWindowTitle(QString::fromLatin1(layout::Caption));
    resize(twipsToPixels(this, layout::ClientWidth), twipsToPixels(this, layout::ClientHeight));
    for (const auto& [child, r] :
         {std::pair<QWidget*, QRect>{m_label, layout::Label1}, {m_view, layout::EngineView}})
        placeTwips(child, r.left(), r.top(), r.width(), r.height());
}

void ConvProgressWindow::setLabelCaption(const QString& caption) {
    m_labelCaption = caption;
    const QString shown = elideCaption(caption, m_label->fontMetrics(), m_label->contentsRect().width());
    m_label->setText(shown);
    m_label->setToolTip(shown == caption ? QString() : caption);
}

void ConvProgressWindow::show() {
    QWidget::show();
    // The offscreen platform (tests, servers) has no stacking order and says so on every call.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) raise();
}

QRect ConvProgressWindow::geometryTwips() const {
    const QRect frame = frameGeometry();
    const auto twips = [this](int pixels) { return pixelsToTwips(this, pixels); };
    return {twips(frame.x()), twips(frame.y()), twips(frame.width()), twips(frame.height())};
}

void ConvProgressWindow::setGeometryTwips(const QRect& rect) {
    // Left, Top, Width and Height describe the outer frame, as for every window of the program.
    const QRect frame = frameGeometry();
    const QSize decoration = frame.size() - size();
    const auto pixels = [this](int twips) { return twipsToPixels(this, twips); };
    move(pixels(rect.x()), pixels(rect.y()));
    resize(std::max(pixels(rect.width()) - decoration.width(), 0),
           std::max(pixels(rect.height()) - decoration.height(), 0));
}

void ConvProgressWindow::doEvents() {
    QCoreApplication::processEvents();
}

vbs::Object ConvProgressWindow::engineObject() {
    if (!m_engineObject && m_engineObjectFactory) m_engineObject = m_engineObjectFactory();
    return m_engineObject;
}

host::ScriptHost::ProgressFactory progressWindowFactory(std::shared_ptr<imaging::ImagingEngine> imagingEngine,
                                                        std::function<vbs::Object()> engineObject,
                                                        imaging::ClipboardPort* clipboard) {
    return [imagingEngine, engineObject = std::move(engineObject), clipboard] {
        auto window = std::make_unique<ConvProgressWindow>(imagingEngine, engineObject);
        window->engineObject();
        if (clipboard) imagingEngine->setClipboard(clipboard);
        imagingEngine->setWindowCapture(captureWindow);
        imagingEngine->setWindowHandle(int64_t(window->engineView().winId()));
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        return window;
    };
}

} // namespace qv::workspace
