// The signal watcher thread: sigwait on blocked SIGINT and SIGTERM, plus a private wake-up to end it.
#include "app/quorvex/interruptwatcher.h"

#include <csignal>
#include <pthread.h>

namespace qv::app {

namespace {
// Sent by the destructor to end the watcher; no one else sends it to this process's own thread.
const int StopSignal = SIGUSR2;

sigset_t watchedSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, StopSignal);
    return set;
}
} // namespace

InterruptWatcher::InterruptWatcher(std::function<void(int)> onSignal) : m_onSignal(std::move(onSignal)) {
    const sigset_t set = watchedSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    m_thread = std::thread([this, set] {
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0) continue;
            if (signal == StopSignal) return;
            m_onSignal(signal);
        }
    });
}

InterruptWatcher::~InterruptWatcher() {
    pthread_kill(m_thread.native_handle(), StopSignal);
    m_thread.join();
}

} // namespace qv::app
