// One-shot timers of the editor behind a small interface, so that tests can drive them with a clock of
// their own. The Qt form counts on the GUI thread's event loop.
#pragma once

#include <functional>
#include <memory>

namespace qv::editor {

class OneShotTimer {
public:
    virtual ~OneShotTimer() = default;
    // Starts the count anew (also when it runs); the action runs once when it ends.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// Makes a timer of the interval (milliseconds) that runs action when it expires.
using TimerFactory =
    std::function<std::unique_ptr<OneShotTimer>(int intervalMs, std::function<void()> action)>;

// Timers on QTimer (single shot), for the program.
TimerFactory qtTimerFactory();

} // namespace qv::editor
