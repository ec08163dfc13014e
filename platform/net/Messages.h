#pragma once

#include <cstdint>

namespace platform {

// Dispatches the events waiting in the calling thread's own queue.
void ProcessMessages();

// How long a thread may go between dispatches while it pauses: a worker's
// sleep delivers its events as they arrive, so it pauses in one step instead
// of waking a hundred times a second; every other thread, the window's
// included, dispatches every 10 ms.
uint32_t MessageInterval(uint32_t remaining);

} // namespace platform
