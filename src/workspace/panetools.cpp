// paneTools: the splitter layout in twips, the live drag and the enlarge/restore toggles.
#include "workspace/panetools.h"

#include "support/settingsstore.h"
#include "workspace/twips.h"
#include "workspace/upreview.h"
#include "workspace/ureference.h"

#include <QMouseEvent>

#include <algorithm>

namespace qv::workspace {

namespace {

const QString SettingsSection = QStringLiteral("Settings");
const QString SplitterKey = QStringLiteral("paneToolsSplitter");

} // namespace

paneTools::paneTools(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("paneTools"));
    setAccessibleName(QStringLiteral("Tools"));
    m_ref = new uReference(this);
    m_ref->setObjectName(QStringLiteral("uReference"));
    connect(m_ref, &uReference::CaptionDblClick, this, &paneTools::ReferenceCaptionDblClick);
    m_preview = new uPreview(this);
    connect(m_preview, &uPreview::CaptionDblClick, this, &paneTools::PreviewCaptionDblClick);

    m_pSplit = new QWidget(this);
    m_pSplit->setObjectName(QStringLiteral("pSplit"));
    m_pSplit->setAccessibleName(QStringLiteral("Splitter"));
    m_pSplit->setCursor(Qt::SplitVCursor);
    m_pSplit->setAutoFillBackground(true);
    m_pSplit->setBackgroundRole(QPalette::Mid);
    m_pSplit->installEventFilter(this);
    m_pVsplit = new QWidget(this);
    m_pVsplit->setObjectName(QStringLiteral("pVsplit"));
    m_pVsplit->setAutoFillBackground(true);
    m_pVsplit->setBackgroundRole(QPalette::Dark);
    m_pVsplit->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pVsplit->hide();

    bool ok = false;
    m_t = support::ReadSetting(SettingsSection, SplitterKey, QString::number(DesignSplitTop))
              .toString()
              .toInt(&ok);
    if (!ok) m_t = DesignSplitTop;
    m_barTop = m_t;
    resize(300, 600);
}

void paneTools::LoadInitSettings() {
    m_ref->LoadInitSettings();
    m_preview->LoadInitSettings();
}

void paneTools::SetOwner(WorkspaceOwner* owner) {
    m_owner = owner;
    m_preview->SetOwner(owner);
}

int paneTools::innerHeight() const {
    return pixelsToTwips(this, height());
}

void paneTools::resizeEvent(QResizeEvent*) {
    layoutPane();
}

void paneTools::layoutPane() {
    if (!m_ref->isVisibleTo(this)) return;
    const int sw = pixelsToTwips(this, width());
    const int sh = innerHeight();
    // A stored position too low for the window is not changed: the bar only moves up while the
    // window is this small, and returns when it grows again.
    m_barTop = m_t + Margin > sh ? sh - Margin : m_t;
    placeTwips(m_pSplit, 0, m_barTop, sw, SplitHeight);
    placeTwips(m_ref, 0, 0, sw, m_barTop);
    const int bottom = m_barTop + SplitHeight;
    placeTwips(m_preview, 0, bottom, sw, sh - bottom);
}

void paneTools::storeSplit(int top) {
    m_t = top;
    m_barTop = top;
    support::WriteSetting(SettingsSection, SplitterKey, QString::number(top));
    layoutPane();
}

void paneTools::beginSplitDrag() {
    m_vsplitTop = m_barTop;
    m_pVsplit->setGeometry(m_pSplit->geometry());
    m_pVsplit->show();
    m_pVsplit->raise();
}

void paneTools::dragSplitTo(int mouseY) {
    if (!m_pVsplit->isVisibleTo(this)) return;
    const int sh = innerHeight();
    const int y = std::max(std::min(m_barTop + mouseY, sh - Margin), Margin);
    m_vsplitTop = y;
    placeTwips(m_pVsplit, 0, y, pixelsToTwips(this, width()), SplitHeight);
    // The panes follow the mouse; the position is written on release.
    m_t = y;
    m_barTop = y;
    layoutPane();
}

void paneTools::endSplitDrag() {
    if (!m_pVsplit->isVisibleTo(this)) return;
    m_pVsplit->hide();
    storeSplit(m_vsplitTop);
}

void paneTools::PreviewCaptionDblClick() {
    if (m_barTop == Margin) {
        storeSplit(m_previewTag);
    } else {
        m_previewTag = m_barTop;
        storeSplit(Margin);
    }
}

void paneTools::ReferenceCaptionDblClick() {
    const int enlarged = innerHeight() - Margin;
    if (m_barTop == enlarged) {
        storeSplit(m_referenceTag);
    } else {
        m_referenceTag = m_barTop;
        storeSplit(enlarged);
    }
}

bool paneTools::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_pSplit) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: beginSplitDrag(); return true;
    case QEvent::MouseMove:
        dragSplitTo(pixelsToTwips(this, int(static_cast<QMouseEvent*>(event)->position().y())));
        return true;
    case QEvent::MouseButtonRelease: endSplitDrag(); return true;
    default: return false;
    }
}

} // namespace qv::workspace
