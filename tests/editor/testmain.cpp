// The entry point of the editor tests: a QGuiApplication on the offscreen platform (text layout needs
// fonts, no window is shown) and settings in a temporary folder.
#include "support/settingsstore.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir settings;
    qv::support::useSettingsFolder(settings.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
