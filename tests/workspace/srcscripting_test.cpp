// Tests of the scripting screen: texts and layout, the splitter and its limits, and the two-step
// workflow with the save question, the check run, the confirmation and the batch run, the test
// double answering the questions.
#include "workspace/srcscripting.h"

#include "fakeowner.h"
#include "support/filehelpers.h"
#include "support/paths.h"
#include "workspace/twips.h"

#include <QFile>
#include <QTest>
#include <QTextEdit>

#include "qstringprinter.h"

using namespace qv::workspace;
using namespace qv::workspace::testing;
using qv::support::Answer;
using qv::support::Buttons;
using qv::support::Icon;

namespace {

class ScriptingScreen : public WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        ASSERT_TRUE(m_photos.isValid());
        screen = std::make_unique<srcScripting>();
        screen->SetOwner(&owner);
        screen->resize(twipsToPixels(screen.get(), 15000), twipsToPixels(screen.get(), 9000));
        screen->show();
    }
    QString photo(const char* name) {
        const QString path = m_photos.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return qv::support::toSystemPath(path);
    }
    void setScript(const QString& text) {
        screen->uScriptingWindow()->rtfScript()->setPlainText(
            QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
    QString script() const { return screen->uScriptingWindow()->rtfScript()->toPlainText(); }
    int sw() const { return pixelsToTwips(screen.get(), screen->width()); }
    // The check runs among the runs (the preview pane runs previews of its own as the script changes).
    QList<RecordedRun> checks() const {
        QList<RecordedRun> found;
        for (const RecordedRun& run : owner.runs)
            if (run.check) found << run;
        return found;
    }
    QList<qv::support::ScriptedUserInterface::Call> boxes() const {
        return owner.ui.callsOf(QStringLiteral("messageBox"));
    }
    // Step 1 to step 2 with a script that saves and a passing check run.
    void toStep2() {
        setScript(QStringLiteral("fx.Blur\r\nfx.SaveFile"));
        screen->cmdSelectPhotos()->click();
        ASSERT_TRUE(screen->inStep2());
        owner.runs.clear();
        owner.ui.clear();
    }

    QTemporaryDir m_photos;
    FakeOwner owner;
    std::unique_ptr<srcScripting> screen;
};

} // namespace

TEST_F(ScriptingScreen, StartsInStepOneWithItsTexts) {
    EXPECT_EQ(screen->uCap()->Caption(), QStringLiteral("Scripting Editor"));
    EXPECT_EQ(screen->uStatus()->Caption(), QString());
    EXPECT_EQ(screen->dialogHeader()->Caption(), srcScripting::introText());
    EXPECT_TRUE(srcScripting::introText().startsWith(
        QStringLiteral("The scripting editor allows you to manipulate")));
    EXPECT_EQ(screen->cmdSelectPhotos()->text(), QStringLiteral("Next: Select Photos to Process >>"));
    EXPECT_EQ(screen->cmdConfig()->text(), QStringLiteral("<< Previous: Confige Photo Script"));
    EXPECT_FALSE(screen->cmdConfig()->isVisible());
    EXPECT_FALSE(screen->panePhotoSelect()->isVisible());
    EXPECT_FALSE(screen->inStep2());
    EXPECT_EQ(screen->uScriptingWindow()->ReferencePane, screen->referencePane());
    EXPECT_EQ(screen->paneTools()->uRef(), screen->referencePane());
    // Preview requests of the editor go to the preview pane.
    owner.runs.clear();
    emit screen->uScriptingWindow()->RequestPreview(QStringLiteral(" /fx.Blur"));
    ASSERT_FALSE(owner.runs.isEmpty());
    EXPECT_TRUE(owner.runs.last().preview);
    EXPECT_FALSE(owner.runs.last().check);
    EXPECT_EQ(owner.runs.last().commandLine,
              screen->paneTools()->uPre()->previewCommandLine(QStringLiteral(" /fx.Blur")));
}

TEST_F(ScriptingScreen, LayoutInTwipsAroundTheSplitter) {
    const double tpp = twipsPerPixel(screen.get());
    const auto twips = [tpp](int pixels) { return int(std::lround(pixels * tpp)); };
    const int sh = twips(screen->height());
    const int hs = twips(screen->uStatus()->height());
    const int hc = twips(screen->uCap()->height());
    const int pixel = int(std::ceil(tpp));
    EXPECT_NEAR(twips(screen->uStatus()->y()), sh - hs, pixel);
    EXPECT_NEAR(twips(screen->line1()->x()), 120, pixel);
    EXPECT_NEAR(twips(screen->line1()->y()), sh - 4 * hs, pixel);
    EXPECT_NEAR(twips(screen->cmdSelectPhotos()->geometry().right() + 1), sw() - 120, 2 * pixel);
    EXPECT_NEAR(twips(screen->cmdSelectPhotos()->geometry().bottom() + 1), sh - hs - 120, 2 * pixel);
    // Default tools width: the design width minus the splitter's design left.
    EXPECT_DOUBLE_EQ(screen->toolsWidth(), 15000 - 9600);
    EXPECT_NEAR(twips(screen->pSplit()->x()), sw() - 5400, pixel);
    EXPECT_NEAR(twips(screen->pSplit()->y()), hc, pixel);
    EXPECT_NEAR(twips(screen->paneTools()->x()), sw() - 5400 + 50, 2 * pixel);
    EXPECT_EQ(screen->paneTools()->geometry().right(), screen->width() - 1);
    EXPECT_NEAR(twips(screen->uScriptingWindow()->x()), 120, pixel);
    EXPECT_EQ(screen->uScriptingWindow()->y(), screen->dialogHeader()->geometry().bottom() + 1);
    EXPECT_EQ(screen->dialogHeader()->x(), 0);
    EXPECT_NEAR(twips(screen->dialogHeader()->width()), sw() - 5400 - 120, pixel);
}

TEST_F(ScriptingScreen, SplitterKeepsFourThousandTwipsOnEitherSideAndStoresTheToolsWidth) {
    const double tpp = twipsPerPixel(screen.get());
    const int width = sw();
    const int left = screen->splitterLeft();
    screen->splitterMove(-100000);
    EXPECT_FALSE(screen->pHSplit()->isVisible()) << "moves count only while the drag indicator shows";
    EXPECT_EQ(screen->uStatus()->Status(), QString());

    screen->splitterDown();
    EXPECT_TRUE(screen->pHSplit()->isVisible());
    EXPECT_EQ(screen->pHSplit()->geometry(), screen->pSplit()->geometry());
    screen->splitterMove(-100000);
    const auto expected = [&](int x) {
        return QStringLiteral("Setting Scripting Window to %1% (%2px) Left, %3px Right.")
            .arg(std::lrint(double(x) / width * 100))
            .arg(std::lrint(x / tpp))
            .arg(std::lrint((width - x) / tpp));
    };
    EXPECT_EQ(screen->uStatus()->Status(), expected(4000));
    screen->splitterUp();
    EXPECT_FALSE(screen->pHSplit()->isVisible());
    EXPECT_EQ(screen->uStatus()->Status(), QString());
    EXPECT_EQ(screen->splitterLeft(), 4000);
    EXPECT_DOUBLE_EQ(screen->toolsWidth(), width - 4000);
    EXPECT_EQ(qv::support::ReadSetting("Settings", "ScriptingSplitter").toString(),
              QString::number(width - 4000));

    screen->splitterDown();
    screen->splitterMove(100000);
    EXPECT_EQ(screen->uStatus()->Status(), expected(width - 4000));
    screen->splitterUp();
    EXPECT_DOUBLE_EQ(screen->toolsWidth(), 4000);
    // Releasing without a move keeps the width.
    screen->splitterDown();
    screen->splitterUp();
    EXPECT_DOUBLE_EQ(screen->toolsWidth(), 4000);

    // After a resize the tools keep their width; the editor never gets less than 4000 twips.
    screen->resize(twipsToPixels(screen.get(), 20000), screen->height());
    EXPECT_NEAR(screen->splitterLeft(), sw() - 4000, 1);
    screen->resize(twipsToPixels(screen.get(), 6000), screen->height());
    EXPECT_EQ(screen->splitterLeft(), 4000);

    // A real drag with the mouse goes the same way, and the next screen reads the stored width.
    screen->resize(twipsToPixels(screen.get(), 15000), screen->height());
    QWidget* split = screen->pSplit();
    QTest::mousePress(split, Qt::LeftButton, {}, QPoint(1, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(-30, 10), split->mapToGlobal(QPointF(-30, 10)),
                     Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(split, &move);
    QTest::mouseRelease(split, Qt::LeftButton, {}, QPoint(-30, 10));
    const double dragged = screen->toolsWidth();
    EXPECT_NEAR(dragged, 4000 + 30 * tpp, 2 * tpp);
    EXPECT_DOUBLE_EQ(srcScripting().toolsWidth(), dragged);
    Q_UNUSED(left);
}

TEST_F(ScriptingScreen, StepOneAsksForTheSaveCommandAndChecksTheScriptOnTheExamplePhoto) {
    // Without a save command: Yes inserts it; the check run renames the script's own save switches
    // (exact case only), mutes message boxes and appends its own output.
    setScript(QStringLiteral("fx.SaveFileName = \"x.jpg\"\r\nfx.msgdisplay \"hi\"\r\nfx.Blur"));
    owner.ui.queueAnswer(Answer::Yes);
    screen->cmdSelectPhotos()->click();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].args.value(1), QStringLiteral("Save Error"));
    EXPECT_EQ(boxes()[0].buttons, Buttons::YesNoCancel);
    EXPECT_EQ(boxes()[0].args.value(0),
              QStringLiteral(
                  "It appears that the script file you are processing does not have\r\n"
                  "the fx.savefile command. Without this command no effects or results will be saved.\r\n"
                  "Would you like to have ' fx.savefile ' automatically inserted before proceeding?"));
    EXPECT_TRUE(script().contains(QStringLiteral("fx.savefile")));
    ASSERT_EQ(checks().size(), 1);
    const QString example = srcScripting::exampleImagePath();
    const QString output = srcScripting::checkOutputPath();
    EXPECT_TRUE(example.endsWith(QStringLiteral("\\example.jpg")));
    EXPECT_TRUE(qv::support::FileExists(example)) << example.toStdString();
    EXPECT_TRUE(output.contains(QString::number(QCoreApplication::applicationPid())));
    EXPECT_EQ(checks()[0].commandLine,
              QStringLiteral("/files:") + example + QStringLiteral(" ") +
                  screen->uScriptingWindow()
                      ->GetCommandLine()
                      .replace(QStringLiteral("/fx.savefile"), QStringLiteral("/errpasssave"))
                      .replace(QStringLiteral("/fx.msgdisplay "), QStringLiteral("/msghide...")) +
                  QStringLiteral(" /fx.savefilename = \"") + output + QStringLiteral("\" /fx.savefile"));
    EXPECT_TRUE(checks()[0].commandLine.contains(QStringLiteral("/fx.SaveFileName = \"x.jpg\"")))
        << "capitals are not renamed";
    EXPECT_TRUE(screen->inStep2());
    EXPECT_TRUE(screen->cmdConfig()->isVisible());
    EXPECT_EQ(screen->cmdSelectPhotos()->text(), QStringLiteral("Run: Process Photos. >>"));
    EXPECT_TRUE(screen->panePhotoSelect()->isVisible());
}

TEST_F(ScriptingScreen, SaveCommandTestAndCheckRunFailures) {
    struct Case {
        const char* script;
        bool asked;
    };
    const Case cases[] = {
        {"fx.Blur\r\nfx.savefile", false},     // the last line: the appended blank lets it match
        {"FX.SAVEFILE\r\nfx.Blur", false},     // any letter case
        {"fx.SaveFileName = \"a.jpg\"", true}, // a save name is no save
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        owner.ui.clear();
        screen->cmdConfigClick();
        setScript(QString::fromLatin1(c.script));
        owner.ui.queueAnswer(Answer::Cancel); // Cancel goes on to the check all the same
        owner.results.enqueue(QStringLiteral("Error was found: 13: Type mismatch"));
        screen->cmdSelectPhotos()->click();
        const auto shown = boxes();
        ASSERT_EQ(shown.size(), c.asked ? 2 : 1);
        EXPECT_EQ(script(),
                  QString::fromLatin1(c.script).replace(QStringLiteral("\r\n"), QStringLiteral("\n")))
            << "Cancel inserts nothing";
        const auto& failure = shown.last();
        EXPECT_EQ(failure.args.value(0),
                  QStringLiteral(
                      "Cannot Process Script: The where unhandled errors. Please correct the script before "
                      "proceeding.\r\n\r\nError was found: 13: Type mismatch"));
        EXPECT_EQ(failure.args.value(1), QString());
        EXPECT_EQ(failure.icon, Icon::Critical);
        EXPECT_FALSE(screen->inStep2());
    }
}

TEST_F(ScriptingScreen, StepTwoConfirmsWithThePhotoCountRunsAndClears) {
    toStep2();
    // No files (or only vanished ones): nothing runs.
    screen->cmdSelectPhotos()->click();
    const QString gone = photo("gone.jpg");
    screen->panePhotoSelect()->addFiles({gone}, false);
    QFile::remove(qv::support::toNativePath(gone));
    screen->cmdSelectPhotos()->click();
    ASSERT_EQ(boxes().size(), 2);
    for (const auto& box : boxes()) {
        EXPECT_EQ(box.args.value(0), QStringLiteral("No files where added..."));
        EXPECT_EQ(box.icon, Icon::Critical);
    }
    EXPECT_TRUE(owner.runs.isEmpty());

    // Declined: nothing runs, the list stays.
    owner.ui.clear();
    const QStringList files = {photo("a.jpg"), photo("b.jpg"), photo("c.jpg")};
    screen->panePhotoSelect()->addFiles(files, false);
    owner.ui.queueAnswer(Answer::No);
    screen->cmdSelectPhotos()->click();
    ASSERT_EQ(boxes().size(), 2);
    EXPECT_EQ(boxes()[0].args.value(1), QStringLiteral("Are you sure?"));
    EXPECT_TRUE(
        boxes()[0].args.value(0).startsWith(QStringLiteral("You are about to process '3' photos.\r\n\r\n"
                                                           "The effects done by this process are undoable")));
    EXPECT_TRUE(
        boxes()[0].args.value(0).contains(QStringLiteral("\r\nFX.SaveFileNameAddPrefix \"new_\"\r\n")));
    EXPECT_TRUE(boxes()[0].args.value(0).endsWith(
        QStringLiteral("\r\n\r\nDo you wish to continue and run the script as is?")));
    EXPECT_EQ(
        boxes()[1].args.value(0),
        QStringLiteral("Process Aborted... You may modify your script by selecting the previous button."));
    EXPECT_EQ(boxes()[1].icon, Icon::Information);
    EXPECT_TRUE(owner.runs.isEmpty());

    // Confirmed: "/files:" then ";" and the three paths, the script's switches directly after.
    owner.ui.clear();
    owner.ui.queueAnswer(Answer::Yes);
    screen->cmdSelectPhotos()->click();
    ASSERT_EQ(owner.runs.size(), 1);
    EXPECT_FALSE(owner.runs[0].preview);
    EXPECT_EQ(owner.runs[0].commandLine, QStringLiteral("/files:;") + files.join(QLatin1Char(';')) +
                                             screen->uScriptingWindow()->GetCommandLine() +
                                             QStringLiteral(" "));
    ASSERT_EQ(boxes().size(), 2);
    EXPECT_EQ(boxes()[1].args.value(1), QStringLiteral("Finished."));
    EXPECT_EQ(boxes()[1].args.value(0),
              QStringLiteral("Script Process Complete...\r\n\r\nYou may select additional "
                             "files to process or exit the program."));
    EXPECT_EQ(boxes()[1].icon, Icon::Information);
    EXPECT_LE(screen->panePhotoSelect()->GetAllFilesArray().size(), 1);
    EXPECT_TRUE(screen->inStep2());
    EXPECT_EQ(screen->cmdSelectPhotos()->text(), QStringLiteral("Run: Process Photos. >>"));

    // Back to step 1: the list is kept.
    screen->panePhotoSelect()->addFiles({files[0]}, false);
    screen->cmdConfig()->click();
    EXPECT_FALSE(screen->inStep2());
    EXPECT_FALSE(screen->cmdConfig()->isVisible());
    EXPECT_EQ(screen->cmdSelectPhotos()->text(), QStringLiteral("Next: Select Photos to Process >>"));
    EXPECT_EQ(screen->panePhotoSelect()->GetAllFilesArray().size(), 2);

    screen->setRunning(true);
    EXPECT_FALSE(screen->cmdSelectPhotos()->isEnabled());
    EXPECT_FALSE(screen->uScriptingWindow()->isEnabled());
    EXPECT_FALSE(screen->paneTools()->isEnabled());
    screen->setRunning(false);
    EXPECT_TRUE(screen->cmdSelectPhotos()->isEnabled());
}
