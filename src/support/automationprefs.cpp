// The automation preferences in section "Settings", stored as 16-bit integers (-1 true, 0 false).
#include "support/automationprefs.h"

#include "support/settingsstore.h"

#include <QString>

#include <utility>

namespace qv::support {

namespace {

bool g_reloading = false;
std::function<void()> g_applier;

constexpr const char* Keys[4] = {"SetColorize", "SetAutoComplete", "SetDynamicHelp", "SetDynamicPreview"};
const QString Section = QStringLiteral("Settings");

// Sets the reload flag for one scope and restores false after it, even when the applier throws.
struct ReloadScope {
    ReloadScope() { g_reloading = true; }
    ~ReloadScope() { g_reloading = false; }
};

} // namespace

AutomationPrefs& automationPrefs() {
    static AutomationPrefs prefs;
    return prefs;
}

bool& automationPref(int index) {
    AutomationPrefs& p = automationPrefs();
    switch (index) {
    case 0: return p.Colorize;
    case 1: return p.AutoComplete;
    case 2: return p.DynamicHelp;
    default: return p.DynamicPreview;
    }
}

bool PrefsReloading() {
    return g_reloading;
}

void setPrefsApplier(std::function<void()> apply) {
    g_applier = std::move(apply);
}

void LoadAutomationPrefs(bool skipReading) {
    ReloadScope scope;
    if (!skipReading)
        for (int i = 0; i < 4; ++i)
            automationPref(i) = ReadSetting(Section, QString::fromLatin1(Keys[i]), -1).toInt() != 0;
    if (g_applier) g_applier();
}

void SaveAutomationPrefs() {
    if (g_reloading) return;
    for (int i = 0; i < 4; ++i)
        WriteSetting(Section, QString::fromLatin1(Keys[i]), QVariant::fromValue<short>(automationPref(i) ? -1 : 0));
    LoadAutomationPrefs(true);
}

} // namespace qv::support
