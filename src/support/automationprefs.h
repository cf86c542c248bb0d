// The four process-wide automation preferences (colouring, auto-complete, dynamic help, dynamic
// preview), their loading and saving, and the reload flag that keeps controls from toggling them back
// while the preferences are being re-applied.
#pragma once

#include <functional>

namespace qv::support {

struct AutomationPrefs {
    bool Colorize = true;
    bool AutoComplete = true;
    bool DynamicHelp = true;
    bool DynamicPreview = true;
};

// The process-wide preferences every window reads.
AutomationPrefs& automationPrefs();

// True while LoadAutomationPrefs runs and while SaveAutomationPrefs re-applies; a control event that
// toggles a preference does nothing while it is true.
bool PrefsReloading();

// What re-applies the preferences to the windows: the main window's LoadInitSettings (menu check marks,
// then the cascade into every pane). Nothing until a main window exists.
void setPrefsApplier(std::function<void()> apply);

// Reads the four keys (unless skipReading), then re-applies them through the applier.
void LoadAutomationPrefs(bool skipReading = false);
// Writes the four keys and re-applies them; does nothing while PrefsReloading() is true.
void SaveAutomationPrefs();

// Field i in menu order (0 Colorize, 1 AutoComplete, 2 DynamicHelp, 3 DynamicPreview).
bool& automationPref(int index);

} // namespace qv::support
