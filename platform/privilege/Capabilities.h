#pragma once

#include <span>
#include <sys/capability.h>

// The calling thread's capabilities, through libcap. Threads started later
// inherit what it keeps, so the programs call these while they have no other.
namespace platform::privilege {

bool HoldsPermitted(cap_value_t capability);

// Keeps those of kept that are permitted, effective and permitted, and
// clears every other capability, the inheritable and ambient sets included.
// While it still holds CAP_SETPCAP it also drops the others from the
// bounding set, so that no program run later regains them. False, with
// errno set, when any step failed.
bool KeepOnlyCapabilities(std::span<const cap_value_t> kept);

} // namespace platform::privilege
