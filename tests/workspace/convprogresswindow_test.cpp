// Tests of the progress window: its design layout in twips, visibility and geometry as scripts see
// them, the one-shot event pass, and the view showing the engine's current photo.
#include "workspace/convprogresswindow.h"

#include "host/progressobject.h"
#include "workspace/qtuserinterface.h"
#include "workspace/twips.h"

#include "imaging/magickengine.h"
#include "vbscript/engine.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

using qv::workspace::ConvProgressWindow;
using qv::workspace::twipsPerPixel;

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A 4 x 2 picture, left half pure red, right half pure blue, as a binary PPM.
std::vector<uint8_t> redBluePpm() {
    std::string data = "P6\n4 2\n255\n";
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            data += x < 2 ? std::string("\xff\x00\x00", 3) : std::string("\x00\x00\xff", 3);
    return {data.begin(), data.end()};
}

struct WindowFixture : ::testing::Test {
    std::shared_ptr<qv::imaging::MagickEngine> engine = std::make_shared<qv::imaging::MagickEngine>();
    int objectsMade = 0;
    ConvProgressWindow window{engine, [this] {
                                  ++objectsMade;
                                  return vbs::Object(new vbs::BoundObject(u"Engine"));
                              }};
};

} // namespace

TEST_F(WindowFixture, HasTheDesignCaptionLabelAndViewAtTheirTwipSizes) {
    EXPECT_EQ(window.objectName(), QStringLiteral("frmConvProgress"));
    EXPECT_EQ(window.caption(), QStringLiteral("Quorvex 3 - Converting"));
    EXPECT_EQ(window.labelCaption(), QStringLiteral("Now Converting:"));
    EXPECT_EQ(window.label1().objectName(), QStringLiteral("Label1"));
    EXPECT_EQ(window.engineView().objectName(), QStringLiteral("engine_IX"));
    const double tpp = twipsPerPixel(&window);
    const auto px = [tpp](int twips) { return int(std::lround(twips / tpp)); };
    EXPECT_EQ(window.size(), QSize(px(3660), px(2685)));
    EXPECT_EQ(window.label1().geometry(), QRect(px(120), px(120), px(2535), px(255)));
    EXPECT_EQ(window.engineView().geometry(), QRect(px(240), px(480), px(3255), px(2055)));
    EXPECT_FALSE(window.isVisible()) << "created hidden; the run script shows it";
}

TEST_F(WindowFixture, ScriptsMoveShowAndHideItInTwips) {
    window.show();
    EXPECT_TRUE(window.isVisible());
    window.show(); // showing a visible window changes nothing
    EXPECT_TRUE(window.isVisible());
    const QRect before = window.geometryTwips();
    window.setGeometryTwips(QRect(1500, 3000, before.width() + 1500, before.height()));
    const QRect after = window.geometryTwips();
    EXPECT_EQ(after.topLeft(), QPoint(1500, 3000));
    EXPECT_EQ(after.width(), before.width() + 1500);
    EXPECT_EQ(after.height(), before.height());
    window.hide();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(WindowFixture, DoXEventsLetsPendingEventsThroughOnce) {
    bool fired = false;
    QTimer::singleShot(0, &window, [&] { fired = true; });
    EXPECT_FALSE(fired);
    window.doEvents();
    EXPECT_TRUE(fired);
}

TEST_F(WindowFixture, EngineObjectIsMadeOnceAndTheViewShowsTheCurrentPhoto) {
    const vbs::Object first = window.engineObject();
    EXPECT_EQ(window.engineObject(), first);
    EXPECT_EQ(objectsMade, 1);

    engine->setInitSetting(qv::imaging::InitSetting::ViewUpdates, true);
    engine->loadFromBytes(redBluePpm(), "red-blue.ppm");
    window.show();
    window.engineView().grab(); // paints, as the next pass of the event loop would
    const QImage& shown = window.engineView().shownImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.width(), window.engineView().width()) << "a wide photo fills the view's width";
    EXPECT_EQ(QColor(shown.pixel(2, shown.height() / 2)), QColor(Qt::red));
    EXPECT_EQ(QColor(shown.pixel(shown.width() - 3, shown.height() / 2)), QColor(Qt::blue));
}

TEST_F(WindowFixture, ProgressObjectDrivesTheRealWindow) {
    vbs::Engine script;
    script.addObject(u"Progress", vbs::Object(new qv::host::ProgressObject(window)));
    ASSERT_TRUE(script.addCode(u"Progress.Label1.Caption = \"Now Converting: a.jpg\"\r\n"
                               u"progress.CAPTION = \"Busy\"\r\nProgress.Show"))
        << qv::host::toQString(script.lastError().description).toStdString();
    EXPECT_EQ(window.label1().text(), QStringLiteral("Now Converting: a.jpg"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Busy"));
    EXPECT_TRUE(window.isVisible());
}

TEST_F(WindowFixture, LabelKeepsTheFileNameOfALongPathInView) {
    const QString caption = QStringLiteral(
        "Now Converting: \\home\\someone\\Pictures\\2026 holidays\\far away places\\IMG_20260812_0042.jpg");
    window.setLabelCaption(caption);
    EXPECT_EQ(window.labelCaption(), caption) << "scripts read back what they set";
    const QString shown = window.label1().text();
    const QFontMetrics font = window.label1().fontMetrics();
    EXPECT_LE(font.horizontalAdvance(shown), window.label1().contentsRect().width()) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\\IMG_20260812_0042.jpg"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_EQ(window.label1().toolTip(), caption);

    // With room for the text in front and the name, only the folders give way, in the middle.
    const int room =
        font.horizontalAdvance(QStringLiteral("Now Converting: \\home\\\u2026\\IMG_20260812_0042.jpg"));
    const QString fitted = qv::workspace::elideCaption(caption, font, room + 4);
    EXPECT_TRUE(fitted.startsWith(QStringLiteral("Now Converting: \\h"))) << fitted.toStdString();
    EXPECT_TRUE(fitted.endsWith(QStringLiteral("\u2026\\IMG_20260812_0042.jpg")) ||
                fitted.endsWith(QStringLiteral("\\IMG_20260812_0042.jpg")))
        << fitted.toStdString();
    EXPECT_LE(font.horizontalAdvance(fitted), room + 4);

    // A name too long for the label keeps its end; a short caption is shown as it is.
    const QString longName =
        QStringLiteral("Now Converting: \\p\\") + QString(200, QLatin1Char('x')) + QStringLiteral(".jpg");
    EXPECT_TRUE(qv::workspace::elideCaption(longName, font, 150).endsWith(QStringLiteral("xx.jpg")));
    EXPECT_LE(font.horizontalAdvance(qv::workspace::elideCaption(longName, font, 150)), 150);
    window.setLabelCaption(QStringLiteral("Now Converting: a.jpg"));
    EXPECT_EQ(window.label1().text(), QStringLiteral("Now Converting: a.jpg"));
    EXPECT_TRUE(window.label1().toolTip().isEmpty());
}

TEST(QtUserInterface, DialogFiltersBecomeQtFilters) {
    const struct {
        const char* filter;
        const char* qt;
    } cases[] = {
        {"Quorvex 3 Script Files|*.qv3|All Files|*.*", "Quorvex 3 Script Files (*.qv3);;All Files (*.*)"},
        {"Images|*.bmp;*.jpg;*.png", "Images (*.bmp *.jpg *.png)"},
        {"", ""},
        {"Dangling description", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::workspace::toQtFilter(QString::fromUtf8(c.filter)), QString::fromUtf8(c.qt));
}
