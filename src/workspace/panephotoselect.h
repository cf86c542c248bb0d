// panePhotoSelect: the step-2 pane of the scripting screen, the list of photos a run will process.
// A hidden sorted model list of full paths and a visible list of display names are kept index-aligned
// and rebuilt together by UpdateList after every change; photos are added by file, by folder (with or
// without subfolders) or by dropping them on the list, narrowed by extension, and the selected photo is
// shown in the preview column.
#pragma once

#include "workspace/workspaceowner.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QWidget>

class QAction;
class QFrame;
class QLabel;
class QListView;
class QListWidget;
class QMenu;
class QPushButton;
class QStringListModel;
class QTimer;

namespace qv::workspace {

class PhotoView;
class uCaptionBar;

class panePhotoSelect : public QWidget {
    Q_OBJECT
public:
    explicit panePhotoSelect(QWidget* parent = nullptr);

    // ---- Operations the scripting screen and the main window call ----
    void LoadInitSettings();
    void SetOwner(WorkspaceOwner* owner) { m_owner = owner; }
    void ClearAll();
    // Removes the entries selected in the visible list from both lists.
    void removeSelected();
    void Refresh();
    // Element 0 empty, then every listed path that still names a file; empty when there is none.
    QStringList GetAllFilesArray() const;
    // Repairs doubled backslashes and drops entries that are blank or name no file.
    void FixList();
    // The index of the entry equal to text (letter case ignored), or -1.
    static int findInListBox(const QStringList& list, const QString& text);
    void UpdateList();
    // The display name of a path: the whole path when it fits the list, else the start of its folder,
    // "...\" and the whole file name.
    QString ShortenPath(const QString& path) const;

    // ---- What the buttons, menus and keys do ----
    void AddFiles();                 // cmdAddFiles, Ctrl+O: the multi-select file dialog
    void AddFolder(bool subfolders); // mnuAddByFolder / mnuAddByFolderS: the folder dialog
    void addFolder(const QString& folder, bool subfolders); // the part after the dialog
    // Adds files not yet listed (letter case ignored); a name holding ";" is refused with a status
    // message. fixList: drop what names no file (the file-dialog path). Then UpdateList.
    void addFiles(const QStringList& paths, bool fixList = true);
    void SelectAllFiles();
    void RemoveFilesWithExtension(const QString& ext);   // "Remove Files With The" > item
    void KeepOnlyFilesWithExtension(const QString& ext); // "Keep Only Files With The" > item
    void ShowCustomFilter();                             // "Select File Extensions to Use..."
    void FilterDone();                                   // cmdFilterDone
    // Rebuilds the extension items of the filter menu (done each time before it pops up).
    void buildFilterMenu();
    void ShowPreview(const QString& path);

    // ---- For the screen, tests and the accessibility tree ----
    const QStringList& files() const { return m_lstFiles; }
    QStringList shownFiles() const;
    QStringList extensions() const;
    // Ticks or unticks extension i of the custom filter list.
    void setExtensionChecked(const QString& ext, bool checked);
    double CharsFit() const { return m_charsFit; }
    QString listToolTip() const { return m_listToolTip; }
    // The tooltip tick of the visible list for the entry at row (a row past the end clears it).
    void tipTick(int row);
    QListView* lstShowFiles() const { return m_lstShowFiles; }
    QListWidget* lstExt() const { return m_lstExt; }
    QLabel* lStat() const { return m_lStat; }
    QPushButton* lblExtension() const { return m_lblExtension; }
    QWidget* pExt() const { return m_pExt; }
    QWidget* pPreview() const { return m_pPreview; }
    QWidget* pHold() const { return m_pHold; }
    PhotoView* ixPreview() const { return m_ixPreview; }
    uCaptionBar* uCapImage() const { return m_uCapImage; }
    QMenu* mnuFileType() const { return m_mnuFileType; }
    QMenu* mnufilterKeep() const { return m_mnufilterKeep; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutPane();
    void onListClick();
    void removeWhere(const std::function<bool(const QString&)>& drop);
    void rebuildKeys();
    void dropUrls(const QList<QUrl>& urls);
    void tellRefused(const QStringList& refused);
    // The width of a whole path in the list's font, measured once per path: display names are
    // rebuilt on every resize, and most paths only need this one figure.
    int pathWidth(const QString& path) const;

    WorkspaceOwner* m_owner = nullptr;
    QStringList m_lstFiles; // the model: full paths, sorted without regard to case
    QSet<QString> m_keys;   // m_lstFiles case-folded, for the duplicate test
    mutable QHash<QString, int> m_widths;
    double m_charsFit = 0;
    QString m_listToolTip;
    int m_tipRow = -1;
    bool m_updating = false;

    uCaptionBar* m_uCap;
    QFrame* m_faMain;
    QListView* m_lstShowFiles;
    QStringListModel* m_showModel;
    QWidget* m_pHold;
    QPushButton* m_cmdAddFiles;
    QPushButton* m_cmdAddDirectory;
    QPushButton* m_cmdRemove;
    QPushButton* m_cmdClear;
    QPushButton* m_lblExtension;
    QLabel* m_lStat;
    QWidget* m_pExt;
    QListWidget* m_lstExt;
    QPushButton* m_cmdFilterDone;
    QWidget* m_pPreview;
    uCaptionBar* m_uCapPreview;
    QFrame* m_pImagePreview;
    uCaptionBar* m_uCapImage;
    PhotoView* m_ixPreview;
    QTimer* m_tTip;
    QMenu* m_mnuPAdd;
    QMenu* m_popupFilter;
    QMenu* m_mnuFileType;
    QMenu* m_mnufilterKeep;
};

} // namespace qv::workspace
