// Interruption of imaging operations in progress (Ctrl+C, SIGTERM, the window's close, a time limit).
#pragma once

namespace qv::imaging {

// Asks the running imaging operation, and every one started until clearInterrupt(), to stop: it ends
// with an ImagingError of category Interrupted and leaves the image as it was. Safe to call from a
// signal handler or another thread (one atomic store).
void requestInterrupt();
// Forgets a request: called when a new run starts.
void clearInterrupt();
bool interruptRequested();

} // namespace qv::imaging
