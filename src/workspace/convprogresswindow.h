// The progress window frmConvProgress: caption, the label Label1 and the view engine_IX that shows
// the photo being converted. It carries the imaging engine every run works on.
#pragma once

#include "host/progress.h"
#include "host/scripthost.h"
#include "workspace/imagingview.h"

#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <memory>

namespace qv::workspace {

// text fitted into width pixels of font: a path's folders give way in the middle, so the text in
// front of the path ("Now Converting: ") and the file name stay readable; when even those do not fit,
// the text is cut at its start, keeping the end of the file name.
QString elideCaption(const QString& text, const QFontMetrics& font, int width);

class ConvProgressWindow : public QWidget, public host::Progress {
public:
    // engineObject makes the script object (engine_IX) for the window's engine, once.
    ConvProgressWindow(std::shared_ptr<imaging::ImagingEngine> imagingEngine,
                       std::function<vbs::Object()> engineObject, QWidget* parent = nullptr);

    void show() override;
    void hide() override { QWidget::hide(); }
    bool isVisible() const override { return QWidget::isVisible(); }
    QString caption() const override { return windowTitle(); }
    void setCaption(const QString& caption) override { setWindowTitle(caption); }
    // The caption as the script set it; the label shows it elided to its width (elideCaption).
    QString labelCaption() const override { return m_labelCaption; }
    void setLabelCaption(const QString& caption) override;
    QRect geometryTwips() const override;
    void setGeometryTwips(const QRect& rect) override;
    void doEvents() override;
    vbs::Object engineObject() override;

    QLabel& label1() const { return *m_label; }
    ImagingView& engineView() const { return *m_view; }

private:
    QString m_labelCaption;
    QLabel* m_label;
    ImagingView* m_view;
    std::function<vbs::Object()> m_engineObjectFactory;
    vbs::Object m_engineObject;
};

// The script host's progress factory of the window program: a ConvProgressWindow on imagingEngine for
// each run, which puts in its engine object (made by engineObject) over the console defaults, lets the
// engine capture windows and, when given, use clipboard, and shows without taking the keyboard from
// the main window (every run shows it, previews too, while the user types in the editor).
host::ScriptHost::ProgressFactory progressWindowFactory(std::shared_ptr<imaging::ImagingEngine> imagingEngine,
                                                        std::function<vbs::Object()> engineObject,
                                                        imaging::ClipboardPort* clipboard = nullptr);

} // namespace qv::workspace
