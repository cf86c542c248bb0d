// The editor's one-shot timers on QTimer.
#include "editor/editortimer.h"

#include <QTimer>

namespace qv::editor {

namespace {

class QtOneShotTimer : public OneShotTimer {
public:
    QtOneShotTimer(int intervalMs, std::function<void()> action) {
        m_timer.setSingleShot(true);
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, std::move(action));
    }
    void start() override { m_timer.start(); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace

TimerFactory qtTimerFactory() {
    return [](int intervalMs, std::function<void()> action) -> std::unique_ptr<OneShotTimer> {
        return std::make_unique<QtOneShotTimer>(intervalMs, std::move(action));
    };
}

} // namespace qv::editor
