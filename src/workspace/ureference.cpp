// The reference pane: its controls, layout in twips, dynamic help and the document's loading.
#include "workspace/ureference.h"

#include "editor/referencefind.h"
#include "support/automationprefs.h"
#include "support/filehelpers.h"
#include "support/paths.h"
#include "workspace/twips.h"
#include "workspace/ucaptionbar.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>

namespace qv::workspace {

uReference::uReference(QWidget* parent)
    : QWidget(parent), m_uCap(new uCaptionBar(this)), m_lblInfo(new QLabel(this)),
      m_rtfReference(new QTextEdit(this)),
      m_chkHelp(new QCheckBox(QStringLiteral("Enable Dynamic Help when Available"), this)),
      m_cmdIndex(new QPushButton(QStringLiteral("Index"), this)) {
    setAccessibleName(QStringLiteral("Reference Pane"));
    m_uCap->setCaption(QStringLiteral("Reference Pane"));
    m_lblInfo->setAccessibleName(QStringLiteral("Reference hint"));
    m_lblInfo->installEventFilter(this);
    m_rtfReference->setReadOnly(true);
    // Keyboard navigation and a caret stay available in the read-only document.
    m_rtfReference->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_rtfReference->setAccessibleName(QStringLiteral("Reference document"));
    m_rtfReference->document()->setUndoRedoEnabled(false);
    m_chkHelp->setAccessibleName(m_chkHelp->text());
    m_cmdIndex->setAccessibleName(m_cmdIndex->text());
    m_cmdIndex->setToolTip(QStringLiteral("Return the the Main Index Page"));
    m_box = std::make_unique<TextEditBox>(m_rtfReference);
    connect(m_uCap, &uCaptionBar::CaptionDblClick, this, &uReference::CaptionDblClick);
    connect(m_chkHelp, &QCheckBox::clicked, this, &uReference::chkHelpClick);
    connect(m_cmdIndex, &QPushButton::clicked, this, &uReference::cmdIndexClick);
    cmdIndexClick();
}

uReference::~uReference() = default;

void uReference::LoadInitSettings() {
    m_chkHelp->setChecked(support::automationPrefs().DynamicHelp);
    m_uCap->LoadInitSettings();
}

void uReference::AutoFind(const QString& word) {
    editor::AutoFind(*m_box, word);
}

void uReference::SetPaneCaption() {
    m_lblInfo->setText(collapsedPaneHint(*this, *m_uCap, QStringLiteral("Reference")));
    // The hint line lies over the document's top margin; an empty one must not cover it.
    m_lblInfo->setVisible(!m_lblInfo->text().isEmpty());
}

void uReference::cmdIndexClick() {
    const QString path = support::programFolder() + QStringLiteral("data\\index.rtf");
    m_box->LoadFile(support::toNativePath(path));
    m_rtfReference->verticalScrollBar()->setValue(0);
}

void uReference::chkHelpClick() {
    if (!support::PrefsReloading()) {
        bool& help = support::automationPrefs().DynamicHelp;
        help = !help;
    }
    support::SaveAutomationPrefs();
    // Without a main window to re-apply the preferences the box still shows the current state.
    m_chkHelp->setChecked(support::automationPrefs().DynamicHelp);
}

void uReference::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int width = pixelsToTwips(this, this->width());
    const int height = pixelsToTwips(this, this->height());
    const int captionHeight = pixelsToTwips(this, m_uCap->height());
    placeTwips(m_uCap, 0, 0, width, captionHeight);
    const int labelHeight = pixelsToTwips(this, m_lblInfo->sizeHint().height());
    placeTwips(m_lblInfo, 0, captionHeight + 10, width, labelHeight);
    SetPaneCaption();
    const int checkHeight = pixelsToTwips(this, m_chkHelp->sizeHint().height());
    const int buttonHeight = pixelsToTwips(this, m_cmdIndex->sizeHint().height());
    const int buttonWidth = pixelsToTwips(this, m_cmdIndex->sizeHint().width());
    const int rowHeight = std::max(checkHeight, buttonHeight);
    int documentBottom = height - 100;
    const bool tall = height >= 6000;
    m_chkHelp->setVisible(tall);
    m_cmdIndex->setVisible(tall);
    if (tall) {
        const int rowTop = height - 100 - rowHeight;
        placeTwips(m_chkHelp, 100, rowTop + (rowHeight - checkHeight) / 2,
                   pixelsToTwips(this, m_chkHelp->sizeHint().width()), checkHeight);
        placeTwips(m_cmdIndex, width - 100 - buttonWidth, rowTop, buttonWidth, buttonHeight);
        documentBottom = rowTop - 100;
    }
    const int documentTop = captionHeight + 100;
    placeTwips(m_rtfReference, 100, documentTop, width - 200, documentBottom - documentTop);
    // A pane collapsed to its caption shows no sliver of the document under the hint.
    m_rtfReference->setVisible(documentBottom - documentTop >= 300);
    m_lblInfo->raise();
}

bool uReference::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_lblInfo && event->type() == QEvent::MouseButtonDblClick) {
        emit CaptionDblClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qv::workspace
