// Tests of the automation preferences: defaults, the stored form, and the reload flag around the
// re-application that keeps controls from toggling a preference back.
#include "support/automationprefs.h"
#include "support/settingsstore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::support;

namespace {

class AutomationPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        useSettingsFolder(m_dir.path());
        automationPrefs() = {};
    }
    void TearDown() override { setPrefsApplier({}); }
    QTemporaryDir m_dir;
};

TEST_F(AutomationPrefsTest, DefaultsAreTrueAndSavedValuesReadBackAsSixteenBitIntegers) {
    automationPrefs() = {false, false, false, false};
    LoadAutomationPrefs();
    EXPECT_TRUE(automationPrefs().Colorize && automationPrefs().AutoComplete && automationPrefs().DynamicHelp &&
                automationPrefs().DynamicPreview);
    automationPref(1) = false;
    automationPref(3) = false;
    SaveAutomationPrefs();
    EXPECT_EQ(ReadSetting("Settings", "SetAutoComplete", 5).toInt(), 0);
    EXPECT_EQ(ReadSetting("Settings", "SetColorize", 5).toInt(), -1);
    automationPrefs() = {};
    LoadAutomationPrefs();
    EXPECT_TRUE(automationPrefs().Colorize);
    EXPECT_FALSE(automationPrefs().AutoComplete);
    EXPECT_TRUE(automationPrefs().DynamicHelp);
    EXPECT_FALSE(automationPrefs().DynamicPreview);
}

TEST_F(AutomationPrefsTest, ReapplyingRunsWithTheReloadFlagAndIgnoresSavesFromControls) {
    int applied = 0;
    // A control that writes its state back when it is set, as a check box's click handler would.
    setPrefsApplier([&] {
        ++applied;
        EXPECT_TRUE(PrefsReloading());
        automationPref(0) = !automationPref(0);
        SaveAutomationPrefs();
    });
    automationPref(0) = false;
    SaveAutomationPrefs();
    EXPECT_EQ(applied, 1);
    EXPECT_FALSE(PrefsReloading());
    EXPECT_EQ(ReadSetting("Settings", "SetColorize", 5).toInt(), 0);
}

} // namespace
