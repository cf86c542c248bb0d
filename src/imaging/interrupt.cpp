// The process-wide interrupt flag of the imaging engine, read by GraphicsMagick's progress monitor.
#include "imaging/interrupt.h"

#include <atomic>

namespace qv::imaging {

namespace {
// GraphicsMagick's monitor is one per process, so the request is too.
std::atomic<bool> g_interrupt{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from signal handlers");
} // namespace

void requestInterrupt() {
    g_interrupt.store(true, std::memory_order_relaxed);
}

void clearInterrupt() {
    g_interrupt.store(false, std::memory_order_relaxed);
}

bool interruptRequested() {
    return g_interrupt.load(std::memory_order_relaxed);
}

} // namespace qv::imaging
