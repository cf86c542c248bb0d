// panePhotoSelect: adding, removing and filtering photos, the display names and the layout in twips.
#include "workspace/panephotoselect.h"

#include "support/filehelpers.h"
#include "support/paths.h"
#include "support/settingsstore.h"
#include "workspace/photoview.h"
#include "workspace/twips.h"
#include "workspace/ucaptionbar.h"

#include <QCursor>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStringListModel>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace qv::workspace {

namespace {

const QString SettingsSection = QStringLiteral("Settings");
const QString AddFilesDirectoryKey = QStringLiteral("AddFilesDirectory");

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    return button;
}

bool caseLess(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

// True when path ends in "." & ext, compared in lower case.
bool hasExtension(const QString& path, const QString& ext) {
    return path.right(ext.size() + 1).toLower() == QLatin1Char('.') + ext.toLower();
}

// Half-way counts go to the even neighbour, as every whole-number conversion of the system does.
int wholeNumber(double value) {
    return int(std::nearbyint(value));
}

} // namespace

panePhotoSelect::panePhotoSelect(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("panePhotoSelect"));
    setAccessibleName(QStringLiteral("Select Files..."));

    m_uCap = new uCaptionBar(this);
    m_uCap->setObjectName(QStringLiteral("uCap"));
    m_uCap->setCaption(QStringLiteral("Select Files..."));

    m_faMain = new QFrame(this);
    m_faMain->setObjectName(QStringLiteral("faMain"));

    m_lstShowFiles = new QListView(m_faMain);
    m_lstShowFiles->setObjectName(QStringLiteral("lstShowFiles"));
    m_lstShowFiles->setAccessibleName(QStringLiteral("File list"));
    m_showModel = new QStringListModel(this);
    m_lstShowFiles->setModel(m_showModel);
    m_lstShowFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lstShowFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstShowFiles->setUniformItemSizes(true); // tens of thousands of rows lay out in constant time
    m_lstShowFiles->setMouseTracking(true);
    m_lstShowFiles->viewport()->setAcceptDrops(true);
    m_lstShowFiles->installEventFilter(this);
    m_lstShowFiles->viewport()->installEventFilter(this);

    m_pHold = new QWidget(m_faMain);
    m_pHold->setObjectName(QStringLiteral("pHold"));
    m_cmdAddFiles = makeButton(m_pHold, "cmdAddFiles", QStringLiteral("Add &Files"));
    m_cmdAddDirectory = makeButton(m_pHold, "cmdAddDirectory", QStringLiteral("Add &Folder"));
    m_cmdRemove = makeButton(m_pHold, "cmdRemove", QStringLiteral("&Remove Selected Files"));
    m_cmdClear = makeButton(m_pHold, "cmdClear", QStringLiteral("Clear List"));
    m_lStat = new QLabel(m_pHold);
    m_lStat->setObjectName(QStringLiteral("lStat"));
    m_lblExtension = makeButton(m_pHold, "lblExtension", QStringLiteral("Filter Options >>"));
    m_lblExtension->setFlat(true);
    m_lblExtension->setCursor(Qt::PointingHandCursor);
    m_lblExtension->setStyleSheet(
        QStringLiteral("color: palette(link); text-decoration: underline; border: none;"));
    auto* hold = new QGridLayout(m_pHold);
    hold->setContentsMargins(0, 4, 0, 0);
    hold->setHorizontalSpacing(6);
    hold->setVerticalSpacing(2);
    hold->addWidget(m_cmdAddFiles, 0, 0);
    hold->addWidget(m_cmdAddDirectory, 0, 1);
    hold->addWidget(m_cmdRemove, 0, 2);
    hold->addWidget(m_cmdClear, 0, 3);
    hold->addWidget(m_lStat, 1, 0, 1, 2);
    hold->addWidget(m_lblExtension, 1, 2, 1, 2, Qt::AlignRight);

    m_pExt = new QWidget(m_faMain);
    m_pExt->setObjectName(QStringLiteral("pExt"));
    m_pExt->setAutoFillBackground(true);
    m_lstExt = new QListWidget(m_pExt);
    m_lstExt->setObjectName(QStringLiteral("lstExt"));
    m_lstExt->setAccessibleName(QStringLiteral("File extensions"));
    m_cmdFilterDone = makeButton(m_pExt, "cmdFilterDone",
                                 QStringLiteral("Click to filter-out all un-selected extensions."));
    m_pExt->hide();

    m_pPreview = new QWidget(this);
    m_pPreview->setObjectName(QStringLiteral("pPreview"));
    m_uCapPreview = new uCaptionBar(m_pPreview);
    m_uCapPreview->setObjectName(QStringLiteral("uCapPreview"));
    m_uCapPreview->setCaption(QStringLiteral("File Preview"));
    m_pImagePreview = new QFrame(m_pPreview);
    m_pImagePreview->setObjectName(QStringLiteral("pImagePreview"));
    m_pImagePreview->setFrameShape(QFrame::StyledPanel);
    m_uCapImage = new uCaptionBar(m_pImagePreview);
    m_uCapImage->setObjectName(QStringLiteral("uCapImage"));
    m_uCapImage->setCaption(QStringLiteral("Photo Preview"));
    m_ixPreview = new PhotoView(m_pImagePreview);
    m_ixPreview->setObjectName(QStringLiteral("ixPreview"));
    m_ixPreview->setAccessibleName(QStringLiteral("Photo Preview"));

    m_tTip = new QTimer(this);
    m_tTip->setObjectName(QStringLiteral("tTip"));
    m_tTip->setInterval(100);
    m_tTip->setSingleShot(true);
    connect(m_tTip, &QTimer::timeout, this, [this] { tipTick(m_tipRow); });

    m_mnuPAdd = new QMenu(this);
    m_mnuPAdd->setObjectName(QStringLiteral("mnuPAdd"));
    m_mnuPAdd->addAction(QStringLiteral("Add by Folder"), this, [this] { AddFolder(false); })
        ->setObjectName(QStringLiteral("mnuAddByFolder"));
    m_mnuPAdd->addAction(QStringLiteral("Add by Folder w/ Subfolders"), this, [this] { AddFolder(true); })
        ->setObjectName(QStringLiteral("mnuAddByFolderS"));

    m_popupFilter = new QMenu(this);
    m_popupFilter->setObjectName(QStringLiteral("popupFilter"));
    m_popupFilter
        ->addAction(QStringLiteral("Select File Extensions to Use..."), this, [this] { ShowCustomFilter(); })
        ->setObjectName(QStringLiteral("mnufilterCustom"));
    m_popupFilter->addSeparator()->setObjectName(QStringLiteral("mnuBarfilter"));
    m_mnuFileType = m_popupFilter->addMenu(QStringLiteral("Remove Files With The"));
    m_mnuFileType->setObjectName(QStringLiteral("mnuFileType"));
    m_mnufilterKeep = m_popupFilter->addMenu(QStringLiteral("Keep Only Files With The"));
    m_mnufilterKeep->setObjectName(QStringLiteral("mnufilterKeep"));

    connect(m_cmdAddFiles, &QPushButton::clicked, this, [this] { AddFiles(); });
    connect(m_cmdAddDirectory, &QPushButton::clicked, this, [this] { m_mnuPAdd->popup(QCursor::pos()); });
    connect(m_cmdRemove, &QPushButton::clicked, this, [this] { removeSelected(); });
    connect(m_cmdClear, &QPushButton::clicked, this, [this] { ClearAll(); });
    connect(m_cmdFilterDone, &QPushButton::clicked, this, [this] { FilterDone(); });
    connect(m_lblExtension, &QPushButton::clicked, this, [this] {
        buildFilterMenu();
        m_popupFilter->popup(QCursor::pos());
    });
    connect(m_lstShowFiles->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { onListClick(); });
    connect(m_lstShowFiles->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { onListClick(); });

    resize(9000 / 15, 5000 / 15);
    UpdateList();
}

void panePhotoSelect::LoadInitSettings() {
    for (uCaptionBar* bar : {m_uCap, m_uCapPreview, m_uCapImage})
        bar->LoadInitSettings();
}

// ---- The model ----

int panePhotoSelect::findInListBox(const QStringList& list, const QString& text) {
    for (qsizetype i = 0; i < list.size(); ++i)
        if (QString::compare(list[i], text, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

void panePhotoSelect::rebuildKeys() {
    m_keys.clear();
    m_keys.reserve(m_lstFiles.size());
    for (const QString& path : m_lstFiles)
        m_keys.insert(path.toCaseFolded());
}

void panePhotoSelect::addFiles(const QStringList& paths, bool fixList) {
    QStringList added;
    QStringList refused;
    for (const QString& path : paths) {
        if (path.isEmpty()) continue;
        // The run receives its photos as one ";"-separated list: such a name would split in two.
        if (path.contains(QLatin1Char(';'))) {
            refused << path;
            continue;
        }
        const QString key = path.toCaseFolded();
        if (m_keys.contains(key)) continue;
        m_keys.insert(key);
        added << path;
    }
    if (!added.isEmpty()) {
        std::stable_sort(added.begin(), added.end(), caseLess);
        const qsizetype middle = m_lstFiles.size();
        m_lstFiles.append(added);
        std::inplace_merge(m_lstFiles.begin(), m_lstFiles.begin() + middle, m_lstFiles.end(), caseLess);
    }
    if (fixList) FixList();
    UpdateList();
    tellRefused(refused);
}

void panePhotoSelect::tellRefused(const QStringList& refused) {
    if (refused.isEmpty() || !m_owner) return;
    const QString why = QStringLiteral("a file name holding \";\" cannot be passed in the run's file list");
    m_owner->showStatusMessage(refused.size() == 1
                                   ? QStringLiteral("Not added: %1 (%2).").arg(refused.first(), why)
                                   : QStringLiteral("%1 files not added, the first %2 (%3).")
                                         .arg(refused.size())
                                         .arg(refused.first(), why));
}

void panePhotoSelect::FixList() {
    for (qsizetype i = m_lstFiles.size() - 1; i >= 0; --i) {
        QString& entry = m_lstFiles[i];
        entry.replace(QLatin1String("\\\\"), QLatin1String("\\"));
        const QString trimmed = entry.trimmed();
        if (trimmed.isEmpty() || !support::FileExists(trimmed)) m_lstFiles.removeAt(i);
    }
    rebuildKeys();
}

void panePhotoSelect::ClearAll() {
    m_lstFiles.clear();
    m_keys.clear();
    m_widths.clear();
    UpdateList();
}

void panePhotoSelect::removeWhere(const std::function<bool(const QString&)>& drop) {
    m_lstFiles.removeIf(drop);
    rebuildKeys();
    UpdateList();
}

void panePhotoSelect::removeSelected() {
    const QModelIndexList selected = m_lstShowFiles->selectionModel()->selectedRows();
    if (!selected.isEmpty()) {
        std::vector<bool> gone(size_t(m_lstFiles.size()), false);
        for (const QModelIndex& index : selected)
            if (index.row() < m_lstFiles.size()) gone[size_t(index.row())] = true;
        QStringList kept;
        kept.reserve(m_lstFiles.size() - selected.size());
        for (qsizetype i = 0; i < m_lstFiles.size(); ++i)
            if (!gone[size_t(i)]) kept << m_lstFiles[i];
        m_lstFiles = kept;
        rebuildKeys();
    }
    UpdateList();
}

QStringList panePhotoSelect::GetAllFilesArray() const {
    QStringList result;
    for (const QString& path : m_lstFiles)
        if (support::FileExists(path)) result << path;
    if (!result.isEmpty()) result.prepend(QString());
    return result;
}

void panePhotoSelect::UpdateList() {
    m_updating = true;
    m_lStat->setText(QString::number(m_lstFiles.size()) + QStringLiteral(" files."));
    m_lStat->setAccessibleName(m_lStat->text());

    QStringList exts;
    QSet<QString> seen;
    QString previous;
    for (const QString& path : m_lstFiles) {
        const QString ext = support::GetExtension(path).toLower();
        if (ext != previous && !ext.trimmed().isEmpty() && !seen.contains(ext)) {
            seen.insert(ext);
            exts << ext;
        }
        previous = ext;
    }
    std::sort(exts.begin(), exts.end(), caseLess);
    m_lstExt->clear();
    for (const QString& ext : exts) {
        auto* item = new QListWidgetItem(ext, m_lstExt);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Checked);
    }
    m_lblExtension->setVisible(!exts.isEmpty());

    QStringList shown;
    shown.reserve(m_lstFiles.size());
    for (const QString& path : m_lstFiles)
        shown << ShortenPath(path);
    m_showModel->setStringList(shown); // one model reset, whatever the number of photos
    m_updating = false;
    onListClick();
}

QStringList panePhotoSelect::shownFiles() const {
    return m_showModel->stringList();
}

QStringList panePhotoSelect::extensions() const {
    QStringList exts;
    for (int i = 0; i < m_lstExt->count(); ++i)
        exts << m_lstExt->item(i)->text();
    return exts;
}

void panePhotoSelect::setExtensionChecked(const QString& ext, bool checked) {
    for (int i = 0; i < m_lstExt->count(); ++i)
        if (m_lstExt->item(i)->text() == ext)
            m_lstExt->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

int panePhotoSelect::pathWidth(const QString& path) const {
    auto found = m_widths.constFind(path);
    if (found != m_widths.constEnd()) return *found;
    if (m_widths.size() > 2 * m_lstFiles.size() + 1024) m_widths.clear(); // forget removed entries
    const int width = m_lstShowFiles->fontMetrics().horizontalAdvance(path);
    m_widths.insert(path, width);
    return width;
}

QString panePhotoSelect::ShortenPath(const QString& path) const {
    const QFontMetrics metrics(m_lstShowFiles->font());
    const int w = m_lstShowFiles->width();
    auto width = [&metrics](const QString& text) { return metrics.horizontalAdvance(text); };
    if (pathWidth(path) < w - twipsToPixels(m_lstShowFiles, 200)) return path;
    const QString dir = support::SplitPath(path, 1);
    const QString file = support::SplitPath(path, 2);
    const QString cut = QStringLiteral("...\\") + file;
    const double n = m_charsFit;
    QString d = dir.left(std::max(wholeNumber(2 * n), 0)) + cut;
    if (width(d) <= w) return d;
    d = dir.left(std::max(wholeNumber(n), 0)) + cut;
    if (width(d) <= w) return d;
    const qsizetype length = d.size();
    for (qsizetype k = 1; k <= length; k += 2) {
        const int keep = std::max(wholeNumber(n - double(k)), 0);
        d = dir.left(keep) + cut;
        if (width(d) < w) return d;
        if (keep == 0) break; // every further step gives the same text
    }
    return d;
}

// ---- Adding ----

void panePhotoSelect::AddFiles() {
    const QString start = support::ReadSetting(SettingsSection, AddFilesDirectoryKey, QString()).toString();
    // The dialog's paths are taken one by one (not as the joined text), so that a name holding ";"
    // can be refused by name instead of being split.
    const support::DialogFlags flags = support::AllowMultiSelect | support::ExplorerStyle |
                                       support::LongNames | support::NoDereferenceLinks |
                                       support::CreatePrompt | support::HideReadOnly;
    const QStringList chosen = support::userInterface().openFileDialog(
        support::imageFilter(), QString(), support::toNativePath(start), flags, 999999);
    QStringList entries;
    for (const QString& native : chosen)
        if (!native.isEmpty()) entries << support::toSystemPath(native);
    if (entries.isEmpty()) return;
    const QString first = QString(entries.first()).replace(QLatin1String("\\\\"), QLatin1String("\\"));
    if (support::FileExists(first))
        support::WriteSetting(SettingsSection, AddFilesDirectoryKey, support::SplitPath(first, 1));
    addFiles(entries, true);
}

void panePhotoSelect::AddFolder(bool subfolders) {
    const QString start = support::ReadSetting(SettingsSection, AddFilesDirectoryKey, QString()).toString();
    const QString folder =
        support::BrowseForFolder(QStringLiteral("Select Folder to Add"), start, false, false, false);
    addFolder(folder, subfolders);
}

void panePhotoSelect::addFolder(const QString& folder, bool subfolders) {
    if (folder.trimmed().isEmpty() || !support::DirExists(folder) || support::FileExists(folder)) return;
    support::WriteSetting(SettingsSection, AddFilesDirectoryKey, folder);
    addFiles(support::FindFiles(folder, support::imageTypeList(), subfolders), false);
}

void panePhotoSelect::dropUrls(const QList<QUrl>& urls) {
    // Dropped photos are added as through the file dialog, dropped folders with their subfolders.
    QStringList files;
    QStringList folders;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) continue;
        const QFileInfo info(url.toLocalFile());
        const QString path = support::toSystemPath(info.absoluteFilePath());
        if (info.isDir())
            folders << path;
        else if (support::IsSupportedImage(path))
            files << path;
    }
    if (!files.isEmpty()) addFiles(files, true);
    for (const QString& folder : folders)
        addFolder(folder, true);
}

// ---- Selection, keys, tooltips ----

void panePhotoSelect::SelectAllFiles() {
    m_lstShowFiles->selectAll();
    m_lstShowFiles->setFocus();
}

void panePhotoSelect::onListClick() {
    if (m_updating) return;
    const QModelIndex current = m_lstShowFiles->currentIndex();
    if (current.isValid() && m_lstShowFiles->selectionModel()->isSelected(current) &&
        current.row() < m_lstFiles.size())
        ShowPreview(m_lstFiles[current.row()]);
    else
        ShowPreview(QString());
}

void panePhotoSelect::tipTick(int row) {
    QString tip;
    if (row >= 0 && row < m_lstFiles.size()) {
        const QString& full = m_lstFiles[row];
        if (m_showModel->index(row).data().toString() != full ||
            pathWidth(full) > m_lstShowFiles->width() - twipsToPixels(m_lstShowFiles, 200))
            tip = full;
    }
    m_listToolTip = tip;
    m_lstShowFiles->viewport()->setToolTip(tip);
}

bool panePhotoSelect::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_lstShowFiles) {
        if (event->type() == QEvent::FontChange) m_widths.clear();
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_A) {
                SelectAllFiles();
                return true;
            }
            if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_O) {
                AddFiles();
                return true;
            }
        } else if (event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Delete && !key->isAutoRepeat()) {
                removeSelected();
                return true;
            }
        }
        return false;
    }
    if (watched == m_lstShowFiles->viewport()) {
        switch (event->type()) {
        case QEvent::MouseMove: {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            const QModelIndex index = m_lstShowFiles->indexAt(at);
            m_tipRow = index.isValid() ? index.row() : int(m_lstFiles.size());
            m_tTip->start();
            if (m_listToolTip.isEmpty()) tipTick(m_tipRow);
            return false;
        }
        case QEvent::ToolTip: {
            const auto* help = static_cast<QHelpEvent*>(event);
            if (m_listToolTip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), m_listToolTip, m_lstShowFiles->viewport());
            return true;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            if (drag->mimeData()->hasUrls()) {
                drag->acceptProposedAction();
                return true;
            }
            return false;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!drop->mimeData()->hasUrls()) return false;
            drop->acceptProposedAction();
            dropUrls(drop->mimeData()->urls());
            return true;
        }
        default: return false;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Filters ----

void panePhotoSelect::buildFilterMenu() {
    // The two item arrays follow the extension list: one item per extension, caption and tag from it.
    for (QMenu* menu : {m_mnuFileType, m_mnufilterKeep}) {
        menu->clear();
        const bool keep = menu == m_mnufilterKeep;
        for (const QString& ext : extensions()) {
            QAction* item = menu->addAction(ext.toUpper() + QStringLiteral(" Extension."));
            item->setData(ext);
            connect(item, &QAction::triggered, this, [this, ext, keep] {
                keep ? KeepOnlyFilesWithExtension(ext) : RemoveFilesWithExtension(ext);
            });
        }
    }
}

void panePhotoSelect::RemoveFilesWithExtension(const QString& ext) {
    removeWhere([&ext](const QString& path) { return hasExtension(path, ext); });
}

void panePhotoSelect::KeepOnlyFilesWithExtension(const QString& ext) {
    removeWhere([&ext](const QString& path) { return !hasExtension(path, ext); });
}

void panePhotoSelect::ShowCustomFilter() {
    m_pExt->show();
    m_pExt->raise();
}

void panePhotoSelect::FilterDone() {
    m_pExt->hide();
    QStringList unticked;
    for (int i = 0; i < m_lstExt->count(); ++i)
        if (m_lstExt->item(i)->checkState() != Qt::Checked) unticked << m_lstExt->item(i)->text();
    removeWhere([&unticked](const QString& path) {
        return std::any_of(unticked.begin(), unticked.end(),
                           [&path](const QString& ext) { return hasExtension(path, ext); });
    });
}

// ---- Preview ----

void panePhotoSelect::ShowPreview(const QString& path) {
    if (!path.isEmpty() && support::IsSupportedImage(path)) {
        if (path == m_ixPreview->photoPath()) return;
        m_ixPreview->loadPhoto(path);
        QString caption = support::SplitPath(path, 2);
        if (caption.size() > 20) caption = QStringLiteral("...") + caption.right(18);
        m_uCapImage->setCaption(caption);
    } else {
        m_ixPreview->loadPhoto(QString());
    }
}

// ---- Layout ----

void panePhotoSelect::Refresh() {
    layoutPane();
}

void panePhotoSelect::resizeEvent(QResizeEvent*) {
    layoutPane();
}

void panePhotoSelect::layoutPane() {
    const int sw = pixelsToTwips(this, width());
    const int sh = pixelsToTwips(this, height());
    const int hc = pixelsToTwips(this, m_uCap->height());
    const int holdW = pixelsToTwips(this, m_pHold->sizeHint().width());
    const int holdH = pixelsToTwips(this, m_pHold->sizeHint().height());
    placeTwips(m_uCap, 0, 0, sw, hc);

    int mainW = sw;
    if (m_pPreview->isVisibleTo(this)) {
        int p = std::min(sw / 3, 6000);
        if (sw - p < holdW || p < 3000) p = 1;
        mainW = sw - p;
        placeTwips(m_faMain, 0, hc, mainW, sh - hc);
        placeTwips(m_pPreview, mainW, hc, p, sh - hc);
    } else {
        placeTwips(m_faMain, 0, hc, sw, sh - hc);
    }
    const int mainH = sh - hc;
    const int listW = mainW - 2 * hc;
    const int listH = mainH - holdH - 2 * hc;
    placeTwips(m_lstShowFiles, hc, hc, listW, listH);
    placeTwips(m_pHold, hc, hc + std::max(listH, 0), std::max(holdW, listW), holdH);
    placeTwips(m_pExt, hc, hc, listW, std::max(listH, 0) + holdH);
    const int wTwips =
        pixelsToTwips(this, QFontMetrics(m_lstShowFiles->font()).horizontalAdvance(QLatin1Char('W')));
    m_charsFit = wTwips > 0 ? double(listW) / wTwips - 1 : 0;

    // The preview column: its caption, then a 4:3 box with the photo's caption and view.
    const int colW = pixelsToTwips(this, m_pPreview->width());
    placeTwips(m_uCapPreview, 0, 0, colW, hc);
    const int boxW = colW - 400;
    const int boxH = pixelsToTwips(this, twipsToPixels(this, boxW) * 3 / 4);
    placeTwips(m_pImagePreview, 200, hc + 200, boxW, boxH);
    const int capH = pixelsToTwips(this, m_uCapImage->height());
    placeTwips(m_uCapImage, 0, 0, boxW, capH);
    placeTwips(m_ixPreview, 50, capH + 50, boxW - 100, boxH - capH - 100);

    // The extension panel: the check-box list over the button that applies it.
    const int extW = pixelsToTwips(this, m_pExt->width());
    const int extH = pixelsToTwips(this, m_pExt->height());
    const int doneH = pixelsToTwips(this, m_cmdFilterDone->sizeHint().height());
    placeTwips(m_lstExt, 0, 0, extW, extH - doneH - hc);
    placeTwips(m_cmdFilterDone, 0, extH - doneH - hc + hc / 2, extW, doneH);

    // Display names depend on the list's width: rebuild them when it changed.
    if (!m_lstFiles.isEmpty() && m_showModel->rowCount() == m_lstFiles.size()) {
        QStringList shown;
        shown.reserve(m_lstFiles.size());
        for (const QString& path : m_lstFiles)
            shown << ShortenPath(path);
        if (shown != m_showModel->stringList()) {
            // Keep the selection across the rebuild: setStringList resets the model.
            const QModelIndexList selected = m_lstShowFiles->selectionModel()->selectedRows();
            const int current = m_lstShowFiles->currentIndex().row();
            m_updating = true;
            m_showModel->setStringList(shown);
            for (const QModelIndex& index : selected)
                m_lstShowFiles->selectionModel()->select(m_showModel->index(index.row()),
                                                         QItemSelectionModel::Select);
            if (current >= 0)
                m_lstShowFiles->selectionModel()->setCurrentIndex(m_showModel->index(current),
                                                                  QItemSelectionModel::NoUpdate);
            m_updating = false;
        }
    }
}

} // namespace qv::workspace
