// The process-wide user interface: the one a program sets, or a console one by default.
#include "support/userinterface.h"

#include "support/consoleuserinterface.h"

#include <utility>

namespace qv::support {

namespace {
UserInterface* g_current = nullptr;

UserInterface& consoleFallback() {
    static ConsoleUserInterface console;
    return console;
}
} // namespace

UserInterface* setUserInterface(UserInterface* ui) {
    return std::exchange(g_current, ui);
}

UserInterface& userInterface() {
    return g_current ? *g_current : consoleFallback();
}

} // namespace qv::support
