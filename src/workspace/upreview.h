// uPreview: the preview pane of the tools pane. It shows the example photo twice, as it is ("Original
// Photo:") and as the current script makes it ("Preview Photo:"): DoPreview runs the script for real on
// the example photo through the owner's RunCommandLine, with the script's own save statements switched
// off, into a preview output file of this process, and shows that file — or the error text in its
// place when the script fails.
#pragma once

#include "workspace/workspaceowner.h"

#include <QFrame>
#include <QString>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QTimer;

namespace qv::workspace {

class PhotoView;
class uCaptionBar;

class uPreview : public QWidget {
    Q_OBJECT
public:
    explicit uPreview(QWidget* parent = nullptr);
    ~uPreview() override;

    void LoadInitSettings();
    // Stores the owner; the first processed view is made once there is one to run it.
    void SetOwner(WorkspaceOwner* owner);
    // Shows a new example photo; a path that names no file becomes the supplied example (and the
    // caller's variable with it).
    void SetPreviewImage(QString& sImage);
    // Runs the script (CommandLine form, or "none" when dynamic preview is off) on the example photo
    // and shows the result; returns the run result (empty, or the error text shown).
    QString DoPreview(const QString& strCommandLine);
    void SetPaneCaption();

    // What the pop-up menu items do.
    void MakeDefault();
    void RestoreDefault();
    void SelectPreviewImage();

    // True when the pane is too low to show a preview (three caption heights exceed its height).
    bool isCollapsed() const;
    // The example photo shown (system form) and the preview output this process writes.
    QString examplePath() const;
    static QString suppliedExamplePath();
    static QString previewOutputPath();
    // The CommandLine a preview of strCommandLine runs.
    QString previewCommandLine(const QString& strCommandLine) const;
    // The text printed on the processed frame, empty when the processed view is shown.
    QString message() const;
    // The tooltips of the two views (counted on first request: the colour count reads every pixel).
    QString originalToolTip();
    QString previewToolTip();

    PhotoView* ixO() const { return m_ixO; }
    PhotoView* ixP() const { return m_ixP; }
    QWidget* pPreview() const { return m_pPreview; }
    QWidget* pNormal() const { return m_pNormal; }
    QWidget* pPreviewTools() const { return m_pPreviewTools; }
    QWidget* pNormalTools() const { return m_pNormalTools; }
    QLabel* lblInfo() const { return m_lblInfo; }
    uCaptionBar* uCap() const { return m_uCap; }
    uCaptionBar* previewBar() const { return m_uPreviewBar; }
    uCaptionBar* uNormal() const { return m_uNormal; }
    QMenu* mnuPopup() const { return m_mnuPopup; }
    QAction* mnuMakeDefault() const { return m_mnuMakeDefault; }
    QAction* mnuRestore() const { return m_mnuRestore; }
    QTimer* tHide() const { return m_tHide; }

signals:
    void CaptionDblClick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutPane();
    void fitView(QWidget* frame, PhotoView* view, QWidget* tools);
    void printMessage(const QString& text);
    QString toolTipFor(PhotoView* view);

    WorkspaceOwner* m_owner = nullptr;
    bool m_previewPending = false; // a preview was asked for before there was an owner to run it
    QString m_pendingCommandLine;

    uCaptionBar* m_uCap;
    QLabel* m_lblInfo;
    uCaptionBar* m_uPreviewBar;
    QFrame* m_pPreview;
    PhotoView* m_ixP;
    QLabel* m_lblMessage;
    QWidget* m_pPreviewTools;
    uCaptionBar* m_uNormal;
    QFrame* m_pNormal;
    PhotoView* m_ixO;
    QWidget* m_pNormalTools;
    QTimer* m_tHide;
    QMenu* m_mnuPopup;
    QAction* m_mnuMakeDefault;
    QAction* m_mnuRestore;
    QString m_tipO; // cached tooltips, empty until asked for after a load
    QString m_tipP;
};

} // namespace qv::workspace
