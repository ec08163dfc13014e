#pragma once

#include <cstdint>

// What goes over the broker's socket, one message each way. The request
// configures nothing: the broker opens one kind of socket only.
namespace platform::privilege {

// The sequence number comes back in the answer, so that the answer to a
// request given up at a stop is known for a stale one.
struct BrokerRequest {
    uint64_t Sequence = 0;
};

// Error 0: the socket comes with the answer as its one SCM_RIGHTS
// descriptor. Else the errno socket() failed with, and no descriptor.
struct BrokerAnswer {
    uint64_t Sequence = 0;
    int64_t Error = 0;
};

} // namespace platform::privilege
