// A clock for the editor's timers that tests move by hand: advance(ms) runs every timer that expires
// on the way, in the order of expiry.
#pragma once

#include "editor/editortimer.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace qv::editor::test {

class FakeClock {
public:
    class Timer : public OneShotTimer {
    public:
        Timer(FakeClock& clock, int interval, std::function<void()> action)
            : m_clock(clock), m_interval(interval), m_action(std::move(action)) {}
        void start() override { m_due = m_clock.m_now + m_interval; }
        void stop() override { m_due = -1; }
        bool isActive() const override { return m_due >= 0; }
        long long due() const { return m_due; }
        void fire() {
            m_due = -1;
            m_action();
        }

    private:
        FakeClock& m_clock;
        int m_interval;
        std::function<void()> m_action;
        long long m_due = -1;
    };

    TimerFactory factory() {
        return [this](int interval, std::function<void()> action) -> std::unique_ptr<OneShotTimer> {
            auto timer = std::make_unique<Timer>(*this, interval, std::move(action));
            m_timers.push_back(timer.get());
            return timer;
        };
    }

    void advance(long long ms) {
        const long long end = m_now + ms;
        for (;;) {
            Timer* next = nullptr;
            for (Timer* t : m_timers)
                if (t->isActive() && t->due() <= end && (!next || t->due() < next->due())) next = t;
            if (!next) break;
            m_now = next->due();
            next->fire();
        }
        m_now = end;
    }
    long long now() const { return m_now; }

private:
    long long m_now = 0;
    std::vector<Timer*> m_timers;
};

} // namespace qv::editor::test
