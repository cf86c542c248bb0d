// Tests of the preview pane and the tools pane: preview runs through a real dispatcher and script host
// (the script's own saves switched off, failures shown as text, "none" and a collapsed pane running
// nothing), the example photo and its menu, the layout threshold; the splitter's limits, drag and the
// enlarge/restore toggles.
#include "effects/clsqveffects.h"
#include "effects/engineobject.h"
#include "engine/dispatcher.h"
#include "fakeowner.h"
#include "host/consoleprogress.h"
#include "host/scripthost.h"
#include "imaging/magickengine.h"
#include "support/filehelpers.h"
#include "support/paths.h"
#include "support/settingsstore.h"
#include "workspace/panetools.h"
#include "workspace/photoview.h"
#include "workspace/ucaptionbar.h"
#include "workspace/upreview.h"
#include "workspace/ureference.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace qv;
using qv::workspace::paneTools;
using qv::workspace::uPreview;
using qv::workspace::testing::FakeOwner;

namespace {

// The real road of a preview: dispatcher, script host, FX on an imaging engine of its own.
struct RealRun {
    // Members are built in the order they are declared, and the host and the dispatcher below are
    // given this object, so it has to come first.
    support::ScriptedUserInterface ui;
    std::shared_ptr<imaging::MagickEngine> imaging = std::make_shared<imaging::MagickEngine>();
    // The host gets two factories. The first makes the progress object, which in turn makes engine
    // objects on the shared imaging engine and throws console output away; the second makes the FX
    // object. The second one captures this, so a RealRun must stay where it was built.
    host::ScriptHost host{ui,
                          [e = imaging] {
                              return std::make_unique<host::ConsoleProgress>(
                                  [e] { return effects::makeEngineObject(e); },
                                  host::ConsoleOutput{[](const QByteArray&) {}});
                          },
                          [this] { return vbs::Object(new effects::clsQVEffects(&ui)); }};
    engine::Dispatcher dispatcher{ui, host};
};

// Joins the pane to a real run. DoPreview hands its command line to the FakeOwner, whose run
// callback passes it to the dispatcher of m_run, and the text returned there is what the pane
// reports as the script's error, empty when all went well. Command lines are also logged in
// m_owner.commandLines, which is how tests tell that nothing ran.
class PreviewPane : public ::testing::Test {
protected:
    // The settings are moved to the temporary folder before a pane exists, so a test starts with
    // no stored values and leaves the user's own settings alone.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        support::useSettingsFolder(m_dir.filePath(QStringLiteral("settings")));
        m_owner.run = [this](const QString& cmd, bool preview) {
            return m_run.dispatcher.RunCommandLine(cmd, preview);
        };
    }
    // The owner is set last, once the pane has its size and is shown, because attaching it already
    // runs the example once and a pane that is too low counts as collapsed and runs nothing.
    // Settings a test wants to be read must be written before this call.
    void makePane(int width = 300, int height = 600) {
        m_pane = std::make_unique<uPreview>();
        m_pane->resize(width, height);
        m_pane->show();
        m_pane->SetOwner(&m_owner);
    }
    // Gives a test a photo of its own in the temporary folder, so that the supplied example is not
    // at stake when saving is tested.
    QString copyExample(const QString& name) {
        const QString path = m_dir.filePath(name);
        QFile::copy(QStringLiteral(QV_EXAMPLE_PHOTO), path);
        return support::toSystemPath(path);
    }

    QTemporaryDir m_dir;
    RealRun m_run;
    FakeOwner m_owner;
    // Declared last and so destroyed first, while the owner it points to and the dispatcher behind
    // the owner's callback still exist.
    std::unique_ptr<uPreview> m_pane;
};

TEST_F(PreviewPane, RunsTheScriptOnTheExampleIntoItsOwnOutputFile) {
    makePane();
    ASSERT_EQ(m_owner.commandLines.size(), 1); // the example passed through load and save
    const QString output = uPreview::previewOutputPath();
    EXPECT_TRUE(output.contains(QString::number(QCoreApplication::applicationPid())));
    // The run made by makePane has already written this file. Without removing it, the existence
    // check below would pass even if DoPreview saved nothing.
    QFile::remove(support::toNativePath(output));

    EXPECT_EQ(m_pane->DoPreview(QStringLiteral(" /fx.Negate")), QString());
    // The two blanks are right: the pane puts one after the path and the script brings its own.
    // The pane's save name and save command come after the script, so they see its finished
    // result.
    EXPECT_EQ(m_owner.commandLines.last(), QStringLiteral("/files:") + m_pane->examplePath() +
                                               QStringLiteral("  /fx.Negate /fx.savefilename = \"") + output +
                                               QStringLiteral("\" /fx.savefile"));
    EXPECT_TRUE(support::FileExists(output));
    EXPECT_EQ(m_pane->ixP()->photoPath(), output);
    EXPECT_TRUE(m_pane->ixP()->isVisibleTo(m_pane.get()));
    EXPECT_EQ(m_pane->message(), QString());
    // The processed photo is the negative of the original: compare one pixel of each.
    imaging::MagickEngine original, processed;
    original.load(support::toNativePath(m_pane->examplePath()).toStdString());
    processed.load(support::toNativePath(output).toStdString());
    const auto a = original.exportRgba8(), b = processed.exportRgba8();
    ASSERT_EQ(a.width, b.width);
    // Index of the first byte, the red value, of the middle pixel, with four bytes to a pixel. For
    // a picture 4 wide and 2 high it is (1 * 4 + 2) * 4 = 24. The cast makes the multiplication
    // run in size_t rather than int.
    const size_t at = (size_t(a.height / 2) * a.width + a.width / 2) * 4;
    // A value v turns into 255 - v in the negative, so the two add up to 255. The margin of 12
    // allows for small differences such as lossy saving causes.
    EXPECT_NEAR(int(a.pixels[at]) + int(b.pixels[at]), 255, 12);
}

TEST_F(PreviewPane, TheScriptsOwnSaveNameAndSavesDoNotTakeEffect) {
    const QString example = copyExample(QStringLiteral("mine.jpg"));
    support::WriteSetting("Settings", "ExamplePhoto", example);
    makePane();
    ASSERT_EQ(m_pane->examplePath(), example);
    // Read inside a lambda so that the file is closed again before the previews run.
    const QByteArray before = [&] {
        QFile f(support::toNativePath(example));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const QString own = support::toSystemPath(m_dir.filePath(QStringLiteral("own.jpg")));
    // Both letter cases: the translator recognises statements in any case, so the switch-off must too.
    for (const QString& script : {QStringLiteral(" /fx.savefilename = \"%1\" /fx.Blur /fx.savefile"),
                                  QStringLiteral(" /fx.SaveFileName = \"%1\" /fx.Blur /fx.SaveFile")}) {
        EXPECT_EQ(m_pane->DoPreview(script.arg(own)), QString());
        // Two effects are tested apart: a missing own.jpg shows that the script's save name was
        // ignored, and the unchanged bytes at the end show that its save command did not fall back
        // to the example itself.
        EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("own.jpg"))));
        EXPECT_TRUE(support::FileExists(uPreview::previewOutputPath()));
    }
    QFile f(support::toNativePath(example));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before); // the example photo itself was not saved over
}

TEST_F(PreviewPane, AFailingScriptShowsItsErrorTextInPlaceOfTheView) {
    makePane();
    // Two kinds of failure: a member that does not exist, and a statement with an open bracket
    // that cannot be parsed.
    for (const QString& script :
         {QStringLiteral(" /fx.NoSuchMember 1"), QStringLiteral(" /fx.Resize 30,, (")}) {
        SCOPED_TRACE(script.toStdString());
        const QString result = m_pane->DoPreview(script);
        ASSERT_FALSE(result.isEmpty());
        // The returned text has "\r\n" between lines while the pane shows it with "\n", so it is
        // converted before comparing.
        EXPECT_EQ(m_pane->message(), QString(result).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        EXPECT_FALSE(m_pane->ixP()->isVisibleTo(m_pane.get()));
        // The error goes back as a return value only. A message box at this point would interrupt
        // the user during an automatic preview.
        EXPECT_TRUE(m_run.ui.callsOf(QStringLiteral("messageBox")).isEmpty());
    }
    EXPECT_EQ(m_pane->DoPreview(QStringLiteral(" /fx.Blur")), QString()); // and back
    EXPECT_TRUE(m_pane->ixP()->isVisibleTo(m_pane.get()));
    EXPECT_EQ(m_pane->message(), QString());
}

TEST_F(PreviewPane, NoneAndACollapsedPaneRunNothing) {
    makePane();
    // Taken after makePane, which has already caused one run, and compared once both cases are
    // through.
    const qsizetype runs = m_owner.commandLines.size();
    // The word "none" stands in place of a script and means that no preview is wanted. The result
    // is empty as after a good run, so only the message tells the two apart.
    EXPECT_EQ(m_pane->DoPreview(QStringLiteral("none")), QString());
    EXPECT_TRUE(
        m_pane->message().startsWith(QStringLiteral("Dynamic Preview is not enabled...\n\nRight-Click")));
    EXPECT_TRUE(m_pane->message().endsWith(QStringLiteral("Optionally Press CTRL+Q")));
    EXPECT_FALSE(m_pane->ixP()->isVisibleTo(m_pane.get()));

    // One pixel less than three caption heights, the largest height that is tested as collapsed:
    // with a caption of 20 pixels that is 59.
    m_pane->resize(300, 3 * m_pane->uCap()->height() - 1);
    EXPECT_TRUE(m_pane->isCollapsed());
    EXPECT_EQ(m_pane->lblInfo()->text(), QStringLiteral("(Double-Click Caption to Maximize Preview Pane.)"));
    EXPECT_EQ(m_pane->DoPreview(QStringLiteral(" /fx.Blur")), QString());
    EXPECT_TRUE(m_pane->message().startsWith(QStringLiteral("No Preview Available...\n\n")));
    EXPECT_EQ(m_owner.commandLines.size(), runs);

    m_pane->resize(300, 600);
    EXPECT_EQ(m_pane->lblInfo()->text(), QString());
}

TEST_F(PreviewPane, ExamplePhotoAndItsMenu) {
    // The file is never created, so the setting names a photo that does not exist.
    support::WriteSetting("Settings", "ExamplePhoto", support::toSystemPath(m_dir.filePath("deleted.jpg")));
    makePane();
    const QString supplied = uPreview::suppliedExamplePath();
    EXPECT_EQ(m_pane->examplePath(), supplied); // a deleted default falls back to the supplied photo
    EXPECT_EQ(m_pane->uNormal()->Caption(), QStringLiteral("Original Photo:"));
    EXPECT_EQ(m_pane->uNormal()->Status(), QStringLiteral("example.jpg"));
    EXPECT_TRUE(m_pane->mnuRestore()->isVisible()); // the stored default is not the supplied photo
    // Digits may be grouped with commas in both sizes, and the colour count must not start with 0,
    // so a photo that could not be read does not match.
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral("^File Size: [\\d,]+ KB \\([\\d,]+ Bytes\\)  \\|  Unique Colors: [1-9]\\d*$"))
            .match(m_pane->originalToolTip())
            .hasMatch())
        << m_pane->originalToolTip().toStdString();

    const QString other = copyExample(QStringLiteral("other.jpg"));
    support::ScopedUserInterface scoped(m_owner.ui);
    // The file choice is queued before SelectPreviewImage asks for it.
    m_owner.ui.queueFiles({support::toNativePath(other)});
    m_pane->SelectPreviewImage();
    EXPECT_EQ(m_pane->examplePath(), other);
    EXPECT_EQ(support::ReadSetting("Settings", "PreviewExampleImage").toString(),
              support::SplitPath(other, 1));
    EXPECT_EQ(m_pane->mnuMakeDefault()->text(), QStringLiteral("Make 'other.jpg' the Default Example"));
    EXPECT_TRUE(m_pane->mnuMakeDefault()->isEnabled());
    // Choosing a photo changes only the current example and its own setting. The default in
    // ExamplePhoto stays until the menu entry below is used.
    EXPECT_NE(support::ReadSetting("Settings", "ExamplePhoto").toString(), other);

    m_pane->mnuMakeDefault()->trigger();
    EXPECT_EQ(support::ReadSetting("Settings", "ExamplePhoto").toString(), other);
    // The current photo is now the default, so there is nothing left for this entry to do.
    EXPECT_FALSE(m_pane->mnuMakeDefault()->isEnabled());

    // Restoring changes both the photo shown and the stored default, after which the entry hides
    // itself because the default is the supplied photo again.
    m_pane->mnuRestore()->trigger();
    EXPECT_EQ(m_pane->examplePath(), supplied);
    EXPECT_EQ(support::ReadSetting("Settings", "ExamplePhoto").toString(), supplied);
    EXPECT_FALSE(m_pane->mnuRestore()->isVisible());
}

TEST_F(PreviewPane, BothSidesOnlyAbove3000TwipsOfPicture) {
    makePane();
    const int capTwips = 15 * m_pane->uCap()->height();
    // The picture space is what remains after six caption heights, at 15 twips to the pixel. With
    // a caption of 20 pixels (300 twips) this is (3000 + 1800) / 15 = 320 pixels, leaving exactly
    // 3000 twips; one pixel more leaves 3015 and brings in the original.
    const int below = (3000 + 6 * capTwips) / 15; // 3000 twips of picture: the processed side only
    m_pane->resize(300, below);
    EXPECT_FALSE(m_pane->pNormal()->isVisibleTo(m_pane.get()));
    EXPECT_FALSE(m_pane->uNormal()->isVisibleTo(m_pane.get()));
    m_pane->resize(300, below + 1);
    EXPECT_TRUE(m_pane->pNormal()->isVisibleTo(m_pane.get()));
    EXPECT_EQ(m_pane->pNormal()->height(), m_pane->pPreview()->height());
    // The original's view keeps the photo's aspect ratio inside its frame.
    const QSize view = m_pane->ixO()->size();
    // Whole pixels cannot meet the ratio exactly, hence the margin: a view 300 wide and 224 high
    // gives 1.339 instead of 1.337.
    EXPECT_NEAR(double(view.width()) / view.height(), 1600.0 / 1197.0, 0.02);
    EXPECT_LE(view.width(), m_pane->pNormal()->width());
}

TEST_F(PreviewPane, HintStripsFollowTheMouseAndHide) {
    makePane();
    QTest::mouseMove(m_pane->pNormal(), QPoint(10, 10));
    EXPECT_TRUE(m_pane->pNormalTools()->isVisibleTo(m_pane.get()));
    EXPECT_FALSE(m_pane->pPreviewTools()->isVisibleTo(m_pane.get()));
    // Moving over the other side must show its strip and hide the first at once, without waiting
    // for the timer.
    QTest::mouseMove(m_pane->pPreview(), QPoint(12, 12));
    EXPECT_FALSE(m_pane->pNormalTools()->isVisibleTo(m_pane.get()));
    EXPECT_TRUE(m_pane->pPreviewTools()->isVisibleTo(m_pane.get()));
    EXPECT_TRUE(m_pane->tHide()->isActive());
    EXPECT_EQ(m_pane->tHide()->interval(), 500);
    // The mouse does not move again, so the strip has to go by the timer alone. The macro keeps
    // the event loop running while it waits, which the timer needs, and 2000 ms leaves ample room
    // for the 500 ms interval.
    QTRY_VERIFY_WITH_TIMEOUT(!m_pane->pPreviewTools()->isVisibleTo(m_pane.get()), 2000);
}

// Reuses the settings folder, owner and dispatcher of the base fixture. Its tests do not call
// makePane, so m_pane stays empty and the preview they use is the one inside the tools pane.
class ToolsPane : public PreviewPane {
protected:
    // Heights are given in pixels while the split positions are in twips at 15 to the pixel, so
    // 600 pixels make 9000 twips.
    std::unique_ptr<paneTools> makeTools(int height) {
        auto tools = std::make_unique<paneTools>();
        tools->resize(300, height);
        tools->show();
        tools->SetOwner(&m_owner);
        return tools;
    }
};

TEST_F(ToolsPane, StoredPositionTooLowForTheWindowIsKept) {
    support::WriteSetting("Settings", "paneToolsSplitter", QStringLiteral("8700"));
    auto tools = makeTools(600); // 9000 twips
    // Margin is 550, so the lowest position in this window is 8450 and the stored 8700 does not
    // fit. Only the position shown is limited; the stored one must survive for a higher window.
    EXPECT_EQ(tools->splitTop(), 9000 - paneTools::Margin);
    EXPECT_EQ(tools->storedSplitTop(), 8700);
    EXPECT_EQ(tools->uPre()->geometry().top(), tools->pSplit()->geometry().bottom() + 1);
    // QRect::bottom() is the last pixel inside, which is 599 in a pane 600 high.
    EXPECT_EQ(tools->uPre()->geometry().bottom(), 599);
    tools->resize(300, 1000);
    // 1000 pixels are 15000 twips, so 8700 is within the limits again and comes back without a new
    // drag.
    EXPECT_EQ(tools->splitTop(), 8700);
    EXPECT_EQ(tools->uRef()->height(), 8700 / 15);
}

TEST_F(ToolsPane, DragStaysWithinTheMarginsAndIsStoredOnRelease) {
    auto tools = makeTools(600);
    EXPECT_EQ(tools->splitTop(), paneTools::DesignSplitTop);
    QTest::mousePress(tools->pSplit(), Qt::LeftButton, {}, QPoint(5, 2));
    EXPECT_TRUE(tools->pVsplit()->isVisibleTo(tools.get()));
    // The argument is a shift and not a position, and a large one stops at the margin.
    tools->dragSplitTo(-100000);
    EXPECT_EQ(tools->splitTop(), paneTools::Margin);
    // 550 / 15 is 36.67, so the height is rounded to 37 pixels.
    EXPECT_EQ(tools->uRef()->height(), qRound(paneTools::Margin / 15.0)); // the panes follow the drag
    tools->dragSplitTo(100000);
    EXPECT_EQ(tools->splitTop(), 9000 - paneTools::Margin);
    // The shift counts from where the splitter is now, not from where the drag began: 8450 - 3000
    // = 5450, whereas 3600 - 3000 would give 600.
    tools->dragSplitTo(-3000);
    EXPECT_EQ(support::ReadSetting("Settings", "paneToolsSplitter").toString(), QString()); // not yet
    // Released at the point of the press, so the release adds no shift of its own and only ends
    // the drag and stores the position.
    QTest::mouseRelease(tools->pSplit(), Qt::LeftButton, {}, QPoint(5, 2));
    EXPECT_FALSE(tools->pVsplit()->isVisibleTo(tools.get()));
    EXPECT_EQ(tools->splitTop(), 5450);
    EXPECT_EQ(support::ReadSetting("Settings", "paneToolsSplitter").toString(), QStringLiteral("5450"));
}

TEST_F(ToolsPane, CaptionDoubleClicksEnlargeAndRestore) {
    auto tools = makeTools(600);
    workspace::uReference* reference = tools->uRef();
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->parentWidget(), tools.get());

    // The first double-click moves the splitter up to the margin and stores that; the second
    // returns it to the position it had before, here the design value of 3600.
    QTest::mouseDClick(tools->uPre()->uCap(), Qt::LeftButton, {}, QPoint(20, 9));
    EXPECT_EQ(tools->splitTop(), paneTools::Margin);
    EXPECT_EQ(support::ReadSetting("Settings", "paneToolsSplitter").toString(), QStringLiteral("550"));
    tools->PreviewCaptionDblClick();
    EXPECT_EQ(tools->splitTop(), paneTools::DesignSplitTop);

    QTest::mouseDClick(reference->uCap(), Qt::LeftButton, {}, QPoint(20, 9));
    // The reference is enlarged the other way, by moving the splitter down to 9000 - 550 = 8450,
    // which makes it 563 pixels high.
    EXPECT_EQ(tools->splitTop(), 9000 - paneTools::Margin);
    EXPECT_EQ(reference->height(), qRound((9000 - paneTools::Margin) / 15.0));
    // Enlarging the preview while the reference is enlarged remembers the reference's position.
    tools->PreviewCaptionDblClick();
    EXPECT_EQ(tools->splitTop(), paneTools::Margin);
    tools->PreviewCaptionDblClick();
    // Each caption remembers its own way back. The preview returns to 8450, the position it found,
    // and the reference's double-click after it still returns to 3600.
    EXPECT_EQ(tools->splitTop(), 9000 - paneTools::Margin);
    emit reference->CaptionDblClick();
    EXPECT_EQ(tools->splitTop(), paneTools::DesignSplitTop);
    EXPECT_EQ(support::ReadSetting("Settings", "paneToolsSplitter").toString(), QStringLiteral("3600"));

    // The hint under the preview's caption acts as the caption.
    QTest::mouseDClick(tools->uPre()->lblInfo(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(tools->splitTop(), paneTools::Margin);
}

} // namespace
