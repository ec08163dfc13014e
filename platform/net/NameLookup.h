#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The first IPv4 address of a host name, in network byte order. The lookup
// runs on a thread of its own, so that the caller gives it up at once, with
// no address, when a stop is requested (StopSignal); a lookup given up runs
// on to its end unwatched, or is cut short with the process.
std::optional<uint32_t> LookUpName(const std::string &name);

} // namespace platform
