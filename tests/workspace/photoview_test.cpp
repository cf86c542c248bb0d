// Tests of the photo view: a photo much larger than the view is decoded at a reduced scale, shown in
// full again when the view grows, and its colour count and size are those of the whole photo.
#include "imaging/magickengine.h"
#include "support/paths.h"
#include "workspace/photoview.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using qv::workspace::PhotoView;

TEST(PhotoView, ReducesLargePhotosAndCountsColoursOnTheWholePhoto) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage picture(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 32 + (y / 256) * 4));
    const QString native = dir.filePath(QStringLiteral("big.png"));
    ASSERT_TRUE(picture.save(native));
    const QString jpeg = dir.filePath(QStringLiteral("big.jpg"));
    ASSERT_TRUE(picture.save(jpeg, "JPG", 95));

    qv::imaging::MagickEngine full;
    full.load(jpeg.toStdString());
    const int fullColours = full.uniqueColors();

    PhotoView view;
    view.resize(100, 75);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(view.loadPhoto(qv::support::toSystemPath(jpeg)));
    view.repaint();
    EXPECT_EQ(view.photoSize(), QSize(1600, 1200));
    EXPECT_EQ(view.engine().facts().width, 100); // decoded for the view, not in full
    EXPECT_EQ(view.uniqueColors(), fullColours);
    EXPECT_FALSE(view.shownImage().isNull());

    view.resize(400, 300); // grown past what was decoded: loaded again, at full size
    view.repaint();
    EXPECT_EQ(view.engine().facts().width, 1600);
    EXPECT_EQ(view.shownImage().size(), QSize(400, 300));

    EXPECT_FALSE(view.loadPhoto(qv::support::toSystemPath(dir.filePath(QStringLiteral("missing.jpg")))));
    EXPECT_EQ(view.photoPath(), QString());
    EXPECT_TRUE(view.photoSize().isEmpty());
}
