// Tests of the photo selection pane: the model and display lists stay aligned through adds, removes and
// filters; folder adds with and without subfolders; display names and tooltips; the file array handed
// to a run; the preview column.
#include "fakeowner.h"
#include "support/paths.h"
#include "support/settingsstore.h"
#include "workspace/panephotoselect.h"
#include "workspace/photoview.h"
#include "workspace/ucaptionbar.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

using qv::support::toSystemPath;
using qv::workspace::panePhotoSelect;
using qv::workspace::testing::FakeOwner;

namespace {

// Each test gets its own temporary photo folder, a fake owner and a pane that is already shown.
// Tests change the pane through its methods or through events sent to its list, then compare
// files() with paths built by sys(), so expected lists can be written relative to the photo
// folder.
class PhotoSelect : public ::testing::Test {
public:
    // The pane is a member, so it is already constructed when this runs. The settings folder is
    // moved into the temporary folder before the pane gets its owner or is shown, so the
    // AddFilesDirectory values that tests read back come from the test itself.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        qv::support::useSettingsFolder(m_dir.filePath(QStringLiteral("settings")));
        m_root = m_dir.filePath(QStringLiteral("photos"));
        // The root holds four photos that a folder add takes (a.jpg, B.png, c.gif, d.JPG) and sub
        // holds three more. The text file and the name with a semicolon must not turn up in any
        // folder add. The mixed letter case tests sorting and extension matching: d.JPG counts as
        // jpg and B.png sorts between a.jpg and c.gif.
        for (const char* name : {"a.jpg", "B.png", "c.gif", "d.JPG", "notes.txt", "sub/e.jpg",
                                 "sub/deep/f.bmp", "sub/deep/g.png", "semi;colon.jpg"})
            touch(QString::fromLatin1(name));
        m_pane.resize(1000, 500); // wide: display names are the full paths
        m_pane.SetOwner(&m_owner);
        m_pane.show();
    }

    // Writes a single byte, which is enough for tests that deal in paths but cannot be decoded as
    // a photo. A failed ASSERT_TRUE returns from this helper, not from its caller.
    void touch(const QString& relative) {
        const QString path = m_root + QLatin1Char('/') + relative;
        // Opening a file for writing does not create its folders, so sub/deep has to exist before
        // f.bmp can be made.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    QString sys(const QString& relative) const { return toSystemPath(m_root + QLatin1Char('/') + relative); }
    // Keeps the order of its argument, so comparing the result with files() checks the sort order
    // as well as the contents.
    QStringList sys(const QStringList& relatives) const {
        QStringList out;
        for (const QString& r : relatives)
            out << sys(r);
        return out;
    }
    QString rootSys() const { return toSystemPath(m_root); }
    // Replaces the current selection. Rows are looked up in files() and used as rows of the list
    // model, which relies on the two being index-aligned. The lookup is exact, so a name must be
    // spelled as it is on disk.
    void select(const QStringList& relatives) {
        auto* selection = m_pane.lstShowFiles()->selectionModel();
        selection->clearSelection();
        for (const QString& r : relatives) {
            const int row = int(m_pane.files().indexOf(sys(r)));
            // indexOf gives -1 for a path the pane does not hold; the assertion stops here before
            // an invalid row is selected.
            ASSERT_GE(row, 0) << r.toStdString();
            selection->select(m_pane.lstShowFiles()->model()->index(row, 0), QItemSelectionModel::Select);
        }
    }

    // Members are destroyed in reverse order: the pane goes first, then the owner it points to,
    // and the folder is removed last. Keep the pane declared after the owner and the folder.
    QTemporaryDir m_dir;
    QString m_root;
    FakeOwner m_owner;
    panePhotoSelect m_pane;
};

TEST_F(PhotoSelect, ModelAndDisplayStayAlignedThroughEveryChange) {
    struct Step {
        const char* what;
        // The fixture is passed in because the lambdas capture nothing.
        std::function<void(PhotoSelect&)> op;
        QStringList files; // expected model, in order (relative to the photo folder)
        QStringList exts;  // expected extension list
    };
    // The steps build on one another, each starting from the list the one before left, so they
    // cannot be reordered or dropped alone. After the folder step there are seven entries;
    // removing two leaves five, dropping png takes B.png and g.png and leaves three, and keeping
    // jpg leaves two.
    const std::vector<Step> steps = {
        {"add four files",
         [](PhotoSelect& t) {
             t.m_pane.addFiles(t.sys({"d.JPG", "a.jpg", "c.gif", "B.png"}), true);
         },
         {"a.jpg", "B.png", "c.gif", "d.JPG"},
         {"gif", "jpg", "png"}},
        {"the same file in another letter case is not added again",
         [](PhotoSelect& t) {
             t.m_pane.addFiles({t.sys("A.JPG"), t.sys("a.jpg")}, true);
         },
         {"a.jpg", "B.png", "c.gif", "d.JPG"},
         {"gif", "jpg", "png"}},
        {"a missing file is dropped by FixList",
         [](PhotoSelect& t) { t.m_pane.addFiles({t.sys("missing.jpg")}, true); },
         {"a.jpg", "B.png", "c.gif", "d.JPG"},
         {"gif", "jpg", "png"}},
        {"folder with subfolders, merged in sorted order",
         [](PhotoSelect& t) { t.m_pane.addFolder(t.rootSys(), true); },
         {"a.jpg", "B.png", "c.gif", "d.JPG", "sub/deep/f.bmp", "sub/deep/g.png", "sub/e.jpg"},
         {"bmp", "gif", "jpg", "png"}},
        {"remove the selected entries",
         [](PhotoSelect& t) {
             // c.gif is the last gif, so that extension must leave the list with it. Removing
             // e.jpg must not remove jpg, because a.jpg and d.JPG still have it.
             t.select({"c.gif", "sub/e.jpg"});
             t.m_pane.removeSelected();
         },
         {"a.jpg", "B.png", "d.JPG", "sub/deep/f.bmp", "sub/deep/g.png"},
         {"bmp", "jpg", "png"}},
        {"Remove Files With The PNG Extension.",
         [](PhotoSelect& t) { t.m_pane.RemoveFilesWithExtension(QStringLiteral("png")); },
         {"a.jpg", "d.JPG", "sub/deep/f.bmp"},
         {"bmp", "jpg"}},
        {"Keep Only Files With The JPG Extension.",
         [](PhotoSelect& t) { t.m_pane.KeepOnlyFilesWithExtension(QStringLiteral("jpg")); },
         {"a.jpg", "d.JPG"},
         {"jpg"}},
        {"custom filter: png and gif unticked",
         [](PhotoSelect& t) {
             // Adding the folder again brings the two remaining entries back to seven. Unticking
             // png and gif then drops B.png, g.png and c.gif, which leaves four.
             t.m_pane.addFolder(t.rootSys(), true);
             t.m_pane.ShowCustomFilter();
             t.m_pane.setExtensionChecked(QStringLiteral("png"), false);
             t.m_pane.setExtensionChecked(QStringLiteral("gif"), false);
             // The ticks take effect here. The checks below then expect the filter panel to be
             // hidden again and the extensions still listed to be ticked.
             t.m_pane.FilterDone();
         },
         {"a.jpg", "d.JPG", "sub/deep/f.bmp", "sub/e.jpg"},
         {"bmp", "jpg"}},
        {"ClearAll", [](PhotoSelect& t) { t.m_pane.ClearAll(); }, {}, {}},
    };
    // The same checks follow every step, ClearAll included, where the count reads "0 files." and
    // the extension label is hidden.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.op(*this);
        EXPECT_EQ(m_pane.files(), sys(step.files));
        EXPECT_EQ(m_pane.shownFiles(), sys(step.files)); // index-aligned; wide enough to show in full
        EXPECT_EQ(m_pane.extensions(), step.exts);
        EXPECT_EQ(m_pane.lStat()->text(), QString::number(step.files.size()) + QStringLiteral(" files."));
        // isVisible() is true only if the parent widgets are shown too, so this check depends on
        // SetUp showing the pane.
        EXPECT_EQ(m_pane.lblExtension()->isVisible(), !step.exts.isEmpty());
        for (int i = 0; i < m_pane.lstExt()->count(); ++i)
            EXPECT_EQ(m_pane.lstExt()->item(i)->checkState(), Qt::Checked);
        EXPECT_FALSE(m_pane.pExt()->isVisible());
    }
}

TEST_F(PhotoSelect, FilterMenuItemsFollowTheExtensionList) {
    m_pane.addFolder(rootSys(), true);
    // Called directly because the test never opens the menu.
    m_pane.buildFilterMenu();
    for (QMenu* menu : {m_pane.mnuFileType(), m_pane.mnufilterKeep()}) {
        QStringList captions, tags;
        // The caption has the extension in capitals, while the action's data holds the lower-case
        // form used in extensions().
        for (QAction* item : menu->actions()) {
            captions << item->text();
            tags << item->data().toString();
        }
        EXPECT_EQ(captions,
                  (QStringList{"BMP Extension.", "GIF Extension.", "JPG Extension.", "PNG Extension."}));
        EXPECT_EQ(tags, (QStringList{"bmp", "gif", "jpg", "png"}));
    }
    // The actions are in alphabetical order, so index 2 is JPG after BMP and GIF. Seven entries
    // shrink to three, and d.JPG stays because matching ignores letter case.
    m_pane.mnufilterKeep()->actions().at(2)->trigger();
    EXPECT_EQ(m_pane.files(), sys({"a.jpg", "d.JPG", "sub/e.jpg"}));
    EXPECT_EQ(m_pane.extensions(), QStringList{"jpg"});
}

TEST_F(PhotoSelect, FolderAddsWithAndWithoutSubfolders) {
    // One answer is queued for two AddFolder calls. The second finds the queue empty, which stands
    // for the user cancelling.
    m_owner.ui.queueFolder(m_root);
    qv::support::ScopedUserInterface scoped(m_owner.ui);
    m_pane.AddFolder(false);
    EXPECT_EQ(m_pane.files(), sys({"a.jpg", "B.png", "c.gif", "d.JPG"}));
    // The folder is stored here without a trailing backslash, whereas AddFiles stores it with one.
    EXPECT_EQ(qv::support::ReadSetting("Settings", "AddFilesDirectory").toString(), rootSys());
    const auto asked = m_owner.ui.callsOf(QStringLiteral("browseForFolder"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().args.first(), QStringLiteral("Select Folder to Add"));

    m_pane.AddFolder(true); // cancelled: nothing changes
    EXPECT_EQ(m_pane.files().size(), 4);
    m_pane.addFolder(sys("nowhere"), true); // missing folder: nothing changes
    EXPECT_EQ(m_pane.files().size(), 4);

    // The new entries are merged into the list rather than replacing it: four plus three makes
    // seven, still sorted.
    m_pane.addFolder(sys("sub"), true);
    EXPECT_EQ(m_pane.files(),
              sys({"a.jpg", "B.png", "c.gif", "d.JPG", "sub/deep/f.bmp", "sub/deep/g.png", "sub/e.jpg"}));
}

TEST_F(PhotoSelect, ANameHoldingASemicolonIsRefusedWithAStatusMessage) {
    // Refusing one name must not stop the rest of the same call, so a.jpg is still added. A
    // semicolon is the separator between file names in a /files: command line.
    m_pane.addFiles({sys("semi;colon.jpg"), sys("a.jpg")}, true);
    EXPECT_EQ(m_pane.files(), QStringList{sys("a.jpg")});
    ASSERT_EQ(m_owner.statusMessages.size(), 1);
    EXPECT_TRUE(m_owner.statusMessages.first().contains(sys("semi;colon.jpg")));
    EXPECT_TRUE(m_owner.statusMessages.first().contains(QStringLiteral("\";\"")));
}

TEST_F(PhotoSelect, DroppedPhotosAndFoldersAreAdded) {
    auto* mime = new QMimeData;
    // The text file is left out because drops are limited to image types. A direct addFiles call
    // does take notes.txt, as SelectedPhotoIsPreviewed shows.
    mime->setUrls({QUrl::fromLocalFile(m_root + "/a.jpg"), QUrl::fromLocalFile(m_root + "/notes.txt"),
                   QUrl::fromLocalFile(m_root + "/sub")});
    // Item views receive drag and drop events on their viewport, so sending them to the list
    // itself would not follow the path of a real drop.
    QWidget* viewport = m_pane.lstShowFiles()->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, mime, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
    // The photo as through the file dialog (the text file is no image), the folder with its subfolders.
    EXPECT_EQ(m_pane.files(), sys({"a.jpg", "sub/deep/f.bmp", "sub/deep/g.png", "sub/e.jpg"}));
    // The events only point to the mime data and do not take it over, so it must live until both
    // have been handled.
    delete mime;
}

TEST_F(PhotoSelect, AddFilesThroughTheDialog) {
    qv::support::ScopedUserInterface scoped(m_owner.ui);
    // The names are queued out of order and gone.jpg does not exist, so one call checks both the
    // sorting and the dropping of missing files.
    m_owner.ui.queueFiles({m_root + "/c.gif", m_root + "/a.jpg", m_root + "/gone.jpg"});
    m_pane.AddFiles();
    EXPECT_EQ(m_pane.files(), sys({"a.jpg", "c.gif"}));
    EXPECT_EQ(qv::support::ReadSetting("Settings", "AddFilesDirectory").toString(), rootSys() + "\\");
    const auto asked = m_owner.ui.callsOf(QStringLiteral("openFileDialog"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().flags & qv::support::AllowMultiSelect);
    EXPECT_TRUE(asked.first().args.first().startsWith(QStringLiteral("All Supported Image Types|*.bmp;")));
}

TEST_F(PhotoSelect, KeysSelectAllAndDelete) {
    m_pane.addFolder(rootSys(), false);
    QListView* list = m_pane.lstShowFiles();
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 4);
    // select() clears the Ctrl+A selection first, so the Delete key acts on B.png alone and not on
    // four rows.
    select({"B.png"});
    QTest::keyPress(list, Qt::Key_Delete);
    EXPECT_EQ(m_pane.files().size(), 4); // removal happens on key release
    QTest::keyRelease(list, Qt::Key_Delete);
    EXPECT_EQ(m_pane.files(), sys({"a.jpg", "c.gif", "d.JPG"}));
}

TEST_F(PhotoSelect, ShortenPathAndTooltips) {
    // The size must be set before Refresh, which brings the pane's layout up to date; the list
    // width measured below depends on both.
    m_pane.resize(620, 400); // narrow enough that the deep path does not fit
    m_pane.Refresh();
    // Widths are measured with the list's own font, so they can be compared with the list's width
    // in pixels.
    const QFontMetrics metrics(m_pane.lstShowFiles()->font());
    const int w = m_pane.lstShowFiles()->width();
    ASSERT_GT(m_pane.CharsFit(), 5);

    const QString shortPath = QStringLiteral("\\p\\a.jpg");
    EXPECT_EQ(m_pane.ShortenPath(shortPath), shortPath);

    // The folder part alone is 124 characters long, three names of 40 and four backslashes, which
    // is too wide for the list at this size.
    const QString dir = QStringLiteral("\\") + QString(40, 'd') + QStringLiteral("\\") + QString(40, 'e') +
                        QStringLiteral("\\") + QString(40, 'f') + QStringLiteral("\\");
    const QString longPath = dir + QStringLiteral("photo.jpg");
    const QString shown = m_pane.ShortenPath(longPath);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("...\\photo.jpg"))) << shown.toStdString();
    // The ending "...\photo.jpg" is 13 characters: three dots, a backslash and a nine-letter name.
    // What precedes it must be an unbroken start of the folder path, and the next check requires
    // that some of it is kept.
    EXPECT_TRUE(dir.startsWith(shown.left(shown.size() - 13)));
    EXPECT_GT(shown.size(), 13);
    EXPECT_LE(metrics.horizontalAdvance(shown), w);

    // Here the file name alone is wider than the list. The folder part is then dropped completely
    // and the name is kept whole, so the result may exceed the list's width.
    const QString wideName = dir + QString(300, 'W') + QStringLiteral(".jpg");
    EXPECT_EQ(m_pane.ShortenPath(wideName),
              QStringLiteral("...\\") + QString(300, 'W') + QStringLiteral(".jpg"));

    // Tooltips: the full path for an entry shown shortened, none for one shown in full or past the end.
    const QString deepFolder =
        m_root + QLatin1Char('/') + QString(60, 'x') + QLatin1Char('/') + QString(60, 'y');
    QDir().mkpath(deepFolder);
    QFile(deepFolder + "/z.jpg").open(QIODevice::WriteOnly);
    m_pane.addFiles({sys("a.jpg"), toSystemPath(deepFolder + "/z.jpg")}, true);
    ASSERT_EQ(m_pane.files().size(), 2);
    EXPECT_NE(m_pane.shownFiles().at(1), m_pane.files().at(1));
    m_pane.tipTick(1);
    EXPECT_EQ(m_pane.listToolTip(), m_pane.files().at(1));
    // The length of the temporary folder's path differs between machines, so a.jpg may or may not
    // fit in full. The tooltip is checked only where it clearly fits.
    if (metrics.horizontalAdvance(m_pane.files().at(0)) <= w - 14) {
        m_pane.tipTick(0);
        EXPECT_EQ(m_pane.listToolTip(), QString());
    }
    // Sets a tooltip first, so that the empty one after row 2, which is past the end of two
    // entries, proves that it was cleared.
    m_pane.tipTick(1);
    m_pane.tipTick(2);
    EXPECT_EQ(m_pane.listToolTip(), QString());
}

TEST_F(PhotoSelect, GetAllFilesArrayLeavesOutVanishedFiles) {
    EXPECT_TRUE(m_pane.GetAllFilesArray().isEmpty());
    m_pane.addFiles(sys({"a.jpg", "c.gif"}), true);
    // Files start at index 1 and index 0 holds an empty string. With nothing to hand over, the
    // array is empty and lacks even that first entry.
    EXPECT_EQ(m_pane.GetAllFilesArray(), (QStringList{QString(), sys("a.jpg"), sys("c.gif")}));
    QFile::remove(m_root + "/a.jpg");
    EXPECT_EQ(m_pane.GetAllFilesArray(), (QStringList{QString(), sys("c.gif")}));
    EXPECT_EQ(m_pane.files().size(), 2); // still listed until the next FixList
    QFile::remove(m_root + "/c.gif");
    // Both files are gone from disk although the pane still lists them, so the result is the same
    // as for an empty pane.
    EXPECT_TRUE(m_pane.GetAllFilesArray().isEmpty());
}

TEST_F(PhotoSelect, PreviewColumnOnlyWhenThereIsRoom) {
    // At 15 twips per pixel, 500 pixels are 7500 twips and a third is 2500, too little for a
    // column. At 900 pixels the third is 4500 twips, or 300 pixels. At 1600 it would be 8000, so
    // the cap of 6000 applies and gives 400 pixels.
    m_pane.resize(500, 400); // 7500 twips: a third is below 3000
    m_pane.Refresh();
    EXPECT_LE(m_pane.pPreview()->width(), 1);
    m_pane.resize(900, 400); // 13500 twips: a column of 4500
    m_pane.Refresh();
    EXPECT_EQ(m_pane.pPreview()->width(), 300);
    // The preview column must not take so much room that the controls in pHold no longer fit
    // beside it.
    EXPECT_GE(m_pane.lstShowFiles()->width() + 2 * 19, m_pane.pHold()->sizeHint().width());
    m_pane.resize(1600, 400); // capped at 6000 twips
    m_pane.Refresh();
    EXPECT_EQ(m_pane.pPreview()->width(), 400);
}

TEST_F(PhotoSelect, SelectedPhotoIsPreviewed) {
    // A real photo is needed here, since the one-byte files from SetUp cannot be decoded.
    const QString example = QStringLiteral(QV_EXAMPLE_PHOTO);
    const QString longName = m_root + "/a-rather-long-photo-name.jpg";
    ASSERT_TRUE(QFile::copy(example, longName));
    m_pane.addFiles({toSystemPath(longName), sys("notes.txt")}, true);
    ASSERT_EQ(m_pane.files().size(), 2);
    auto* list = m_pane.lstShowFiles();
    list->selectionModel()->setCurrentIndex(list->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(m_pane.ixPreview()->photoPath(), toSystemPath(longName));
    EXPECT_EQ(m_pane.ixPreview()->photoSize(), QSize(1600, 1197));
    // The file name has 28 characters; the caption keeps the last 18 and puts three dots in front.
    EXPECT_EQ(m_pane.uCapImage()->Caption(), QStringLiteral("...ong-photo-name.jpg"));
    // Moving to a file that is no image must empty the preview, not leave the previous photo in
    // it.
    list->selectionModel()->setCurrentIndex(list->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(m_pane.ixPreview()->photoPath(), QString()); // not an image type
}

} // namespace
