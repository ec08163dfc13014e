#pragma once

#include <QString>
#include <cstdint>

// What keeps a sweep's workers from starting.
enum class TWorkerShortage {
    None,
    Threads,     // the user's thread limit
    Descriptors, // the process's descriptor limit
    ThreadStart, // the system would not start the thread
};

// How many more workers may start, and which limit stops the next one.
struct TWorkerRoom {
    int64_t Workers = 0;
    TWorkerShortage Limit = TWorkerShortage::None;
};

// Each worker takes a thread and two descriptors (its thread's eventfd and
// its ICMP socket); what is left under the limits, less what Qt and the
// window keep for themselves, is room for workers.
TWorkerRoom WorkerRoom();

// The message that `count` hosts of a sweep were not pinged for want of a
// worker, in the operator's terms.
QString NotStartedMessage(TWorkerShortage why, int count);
