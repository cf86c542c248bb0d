// PhotoView: an imaging view over its own imaging engine that shows one photo file. A photo larger
// than the view is decoded at a reduced scale (the engine's deferred decode), so showing a camera
// photo in a small pane costs a fraction of a full decode; the file itself is never changed.
#pragma once

#include "workspace/imagingview.h"

#include <QSize>
#include <QString>

namespace qv::workspace {

class PhotoView : public ImagingView {
public:
    explicit PhotoView(QWidget* parent = nullptr);

    // Shows the photo at the system path ("\" form); an empty path, or a file that cannot be read,
    // empties the view. Returns whether a photo is shown.
    bool loadPhoto(const QString& systemPath);
    // The photo shown (system form), empty when none.
    QString photoPath() const { return m_path; }
    // The photo's own size in pixels (upright), empty when none.
    QSize photoSize() const { return m_photoSize; }
    // The number of distinct colours of the whole photo at full resolution, counted on first request.
    int uniqueColors();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Brings the engine's picture to the view's size: decodes at a reduced scale when the photo is
    // larger, and loads the file again when the view has grown past what was decoded.
    void fitToView();

    QString m_path;
    QSize m_photoSize;
    QSize m_decodedFor; // the view size the current picture was reduced for; empty when full size
    bool m_needsFit = false;
    int m_uniqueColors = -1;
};

} // namespace qv::workspace
