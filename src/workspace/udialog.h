// uDialog: the header block above the script editor — a word-wrapped descriptive text over a
// background bitmap.
#pragma once

#include <QLabel>
#include <QPixmap>
#include <QWidget>

namespace qv::workspace {

class uDialog : public QWidget {
    Q_OBJECT
public:
    explicit uDialog(QWidget* parent = nullptr);

    QString Caption() const { return m_lblDialog->text(); }
    void setCaption(const QString& text);
    void LoadInitSettings() {}

    QLabel* lblDialog() const { return m_lblDialog; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPixmap m_iBG;
    QLabel* m_lblDialog;
};

} // namespace qv::workspace
