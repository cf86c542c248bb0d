// Tests of the command-line screen: its panel and texts, Run, Convert with its notice, the example.
#include "workspace/srccommandline.h"

#include "fakeowner.h"
#include "workspace/twips.h"

#include <QTest>

#include "qstringprinter.h"

using namespace qv::workspace;
using namespace qv::workspace::testing;
using qv::support::Answer;

namespace {

class CommandLineScreen : public WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        screen = std::make_unique<srcCommandLine>();
        screen->SetOwner(&owner);
        screen->resize(1000, 700);
    }
    QRect twips(const QWidget* w) const {
        return {pixelsToTwips(w, w->x()), pixelsToTwips(w, w->y()), pixelsToTwips(w, w->width()),
                pixelsToTwips(w, w->height())};
    }
    FakeOwner owner;
    std::unique_ptr<srcCommandLine> screen;
};

} // namespace

TEST_F(CommandLineScreen, FixedPanelCentredWithItsTextsFontsAndPlaces) {
    screen->show();
    QWidget* panel = screen->pContent();
    EXPECT_EQ(panel->size(), QSize(twipsToPixels(panel, 11655), twipsToPixels(panel, 4455)));
    EXPECT_EQ(panel->pos(), QPoint((1000 - panel->width()) / 2, (700 - panel->height()) / 2));
    screen->resize(1200, 800);
    EXPECT_EQ(panel->pos(), QPoint((1200 - panel->width()) / 2, (800 - panel->height()) / 2));

    const struct {
        const QWidget* control;
        QRect place;
    } places[] = {
        {screen->uCap(), {0, 0, 11655, 285}},
        {screen->lbl(), {120, 480, 11415, 975}},
        {screen->label1(), {120, 1440, 2415, 255}},
        {screen->txtCmd(), {120, 1800, 11295, 1365}},
        {screen->cmdConvertQV3File(), {120, 3240, 2415, 375}},
        {screen->cmdCommandLine(), {10080, 3240, 1335, 375}},
        {screen->label3(), {120, 3840, 7335, 255}},
        {screen->text2(), {120, 4080, 11295, 285}},
    };
    const int pixel = qRound(twipsPerPixel(panel));
    for (const auto& p : places) {
        const QRect at = twips(p.control);
        SCOPED_TRACE(p.control->objectName().toStdString());
        EXPECT_NEAR(at.x(), p.place.x(), pixel);
        EXPECT_NEAR(at.y(), p.place.y(), pixel);
        if (qobject_cast<const QLabel*>(p.control)) {
            EXPECT_GE(at.width(), p.place.width() - pixel) << "a label may grow to show its whole text";
        } else {
            EXPECT_NEAR(at.width(), p.place.width(), pixel);
        }
        if (p.control != screen->uCap()) {
            EXPECT_NEAR(at.height(), p.place.height(), pixel);
        }
    }

    EXPECT_EQ(screen->uCap()->Caption(), QStringLiteral("Command Line (Interface)"));
    EXPECT_TRUE(screen->lbl()->text().startsWith(QStringLiteral(
        "Welcome to the Quorvex 3 Scripting Edition - Scripting window. Please use the below text box "
        "to enter your 'command line' syntax and have QV3 scripting edition take care of the rest.")));
    EXPECT_EQ(screen->label1()->text(), QStringLiteral("Command Line:"));
    EXPECT_EQ(screen->commandText(), QStringLiteral("/files:"));
    EXPECT_EQ(screen->cmdConvertQV3File()->text(), QStringLiteral("&Convert to .qv3 Script File"));
    EXPECT_EQ(screen->cmdCommandLine()->text(), QStringLiteral("&Run"));
    EXPECT_EQ(screen->label3()->text(),
              QStringLiteral("Example: Diffues, Resize to small Icon, and Save as BMP "
                             "file. (1.jpg, 2.jpg, 3.jpg...)"));
    EXPECT_EQ(screen->text2()->text(),
              QStringLiteral(
                  "/files:c:\\1.jpg;2.jpg;c:\\3.jpg;5.jpg;7.jpg;8.jpg /cmd:progress.show /fx.Diffuse "
                  "/fx.resize 30, 30 /fx.savefilename = NoExtension(fx.filename) & \".bmp\" /fx.savefile"));
    EXPECT_DOUBLE_EQ(screen->lbl()->font().pointSizeF(), 9.75);
    EXPECT_FALSE(screen->lbl()->font().bold());
    EXPECT_DOUBLE_EQ(screen->label1()->font().pointSizeF(), 12);
    EXPECT_TRUE(screen->label1()->font().bold());
    EXPECT_DOUBLE_EQ(screen->label3()->font().pointSizeF(), 8.25);
    EXPECT_TRUE(screen->label3()->font().bold());
}

TEST_F(CommandLineScreen, RunJoinsTheLinesWithBlanks) {
    screen->SetCommandLine(QStringLiteral("/files:c:\\a.jpg\r\n/fx.Blur\r\n/fx.SaveFile"));
    QTest::mouseClick(screen->cmdCommandLine(), Qt::LeftButton);
    ASSERT_EQ(owner.runs.size(), 1);
    EXPECT_EQ(owner.runs[0].commandLine, QStringLiteral("/files:c:\\a.jpg /fx.Blur /fx.SaveFile"));
    EXPECT_FALSE(owner.runs[0].preview);
    // SetCommandLine replaces whatever the user typed.
    QTest::keyClicks(screen->txtCmd(), QStringLiteral(" typed"));
    screen->SetCommandLine(QStringLiteral("/fx.Blur"));
    EXPECT_EQ(screen->commandText(), QStringLiteral("/fx.Blur"));
}

TEST_F(CommandLineScreen, ConvertAsksTheNoticeAndConvertsOnlyOnYes) {
    const QString text = QStringLiteral("/files:a.jpg\r\n/fx.Blur");
    screen->SetCommandLine(text);
    owner.ui.queueAnswer(Answer::No);
    owner.ui.queueAnswer(Answer::Cancel);
    owner.ui.queueAnswer(Answer::Yes);
    for (int i = 0; i < 3; ++i)
        screen->cmdConvertQV3File()->click();
    EXPECT_EQ(owner.converted, QStringList{text}) << "line breaks kept";
    const auto boxes = owner.ui.callsOf(QStringLiteral("messageBox"));
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[0].args.value(0),
              QStringLiteral("Notice: The /files: Array will be lost in this conversion.\r\n"
                             "Only Imaging Effects are supported in qv3 scripts.\r\n\r\n"
                             "Do you wish to continue?"));
    EXPECT_EQ(boxes[0].args.value(1), QStringLiteral("Notice"));
    EXPECT_EQ(boxes[0].buttons, qv::support::Buttons::YesNoCancel);
    EXPECT_EQ(boxes[0].icon, qv::support::Icon::None);
    EXPECT_TRUE(owner.runs.isEmpty());
}

TEST_F(CommandLineScreen, DoubleClickOnTheExampleFillsTheCommandBox) {
    screen->show();
    screen->SetCommandLine(QStringLiteral("something typed"));
    QTest::mouseDClick(screen->text2(), Qt::LeftButton);
    EXPECT_EQ(screen->commandText(), srcCommandLine::exampleCommandLine());
    // While a run is going nothing here starts another.
    screen->setRunning(true);
    EXPECT_FALSE(screen->cmdCommandLine()->isEnabled());
    EXPECT_FALSE(screen->cmdConvertQV3File()->isEnabled());
    screen->setRunning(false);
    EXPECT_TRUE(screen->cmdCommandLine()->isEnabled());
}
