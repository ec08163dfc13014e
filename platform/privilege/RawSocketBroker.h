#pragma once

#include <sys/types.h>

namespace platform::privilege {

// The broker's life, in the child forked by StartRawSocketBroker: keeps
// CAP_NET_RAW alone, no other descriptor than its socket and no terminal
// signals, and ends with parent. Then answers each request on socket with a
// raw ICMP socket, until the other end closes.
[[noreturn]] void RunRawSocketBroker(int socket, pid_t parent);

} // namespace platform::privilege
