// paneTools: the right-hand column of the scripting screen. The reference pane sits above the preview
// pane with a draggable horizontal splitter between them whose position is remembered; a double-click
// on either pane's caption gives that pane almost all the room, and a second one gives it back.
#pragma once

#include "workspace/workspaceowner.h"

#include <QWidget>

namespace qv::workspace {

class uPreview;
class uReference;

class paneTools : public QWidget {
    Q_OBJECT
public:
    // The room always left to the smaller pane (its caption bar), and the splitter's height, in twips.
    static constexpr int Margin = 550;
    static constexpr int SplitHeight = 60;
    // Where the splitter sits before the user ever moved it.
    static constexpr int DesignSplitTop = 3600;

    explicit paneTools(QWidget* parent = nullptr);

    void LoadInitSettings();
    void SetOwner(WorkspaceOwner* owner);
    // The reference pane above the splitter (the script editor's help target) and the preview pane.
    uReference* uRef() const { return m_ref; }
    uPreview* uPre() const { return m_preview; }

    // The splitter's top (twips) as laid out, and the position T that is stored.
    int splitTop() const { return m_barTop; }
    int storedSplitTop() const { return m_t; }
    // The live drag, in twips relative to the splitter's top: press, moves, release.
    void beginSplitDrag();
    void dragSplitTo(int mouseY);
    void endSplitDrag();
    QWidget* pSplit() const { return m_pSplit; }
    QWidget* pVsplit() const { return m_pVsplit; }

public slots:
    // Enlarges or restores a pane, as a double-click on its caption does.
    void PreviewCaptionDblClick();
    void ReferenceCaptionDblClick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutPane();
    void storeSplit(int top);
    int innerHeight() const;

    WorkspaceOwner* m_owner = nullptr;
    uReference* m_ref;
    uPreview* m_preview;
    QWidget* m_pSplit;
    QWidget* m_pVsplit;
    int m_t;                // the stored splitter position (the bar's tag)
    int m_barTop;           // where the bar is now
    int m_vsplitTop = 0;    // the drag indicator's top while dragging
    int m_previewTag = 0;   // the position before the preview was enlarged
    int m_referenceTag = 0; // the position before the reference was enlarged
};

} // namespace qv::workspace
