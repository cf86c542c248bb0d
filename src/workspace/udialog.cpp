// uDialog: layout of the header text in twips and painting of the background bitmap.
#include "workspace/udialog.h"

#include "workspace/twips.h"

#include <QPainter>

namespace qv::workspace {

namespace {
constexpr int TextInsetTwips = 200;
}

uDialog::uDialog(QWidget* parent)
    : QWidget(parent), m_iBG(QStringLiteral(":/workspace/images/dialog.png")), m_lblDialog(new QLabel(this)) {
    setObjectName(QStringLiteral("uDialog"));
    m_lblDialog->setObjectName(QStringLiteral("lblDialog"));
    m_lblDialog->setWordWrap(true);
    m_lblDialog->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblDialog->setStyleSheet(QStringLiteral("color: #13294a; background: transparent;"));
}

void uDialog::setCaption(const QString& text) {
    m_lblDialog->setText(text);
    setAccessibleName(text);
}

void uDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xb9, 0xcb, 0xe3));
    painter.drawPixmap(QRect(0, 0, width(), m_iBG.height()), m_iBG);
}

void uDialog::resizeEvent(QResizeEvent*) {
    const int inset = twipsToPixels(this, TextInsetTwips);
    m_lblDialog->setGeometry(inset, inset, std::max(width() - inset, 0), std::max(height() - inset, 0));
}

} // namespace qv::workspace
