#pragma once

#include <cstdint>
#include <optional>

// Room left under the process's limits, for code that starts threads or
// opens descriptors by the hundred. No value: no limit binds.
namespace platform {

// Threads this process may still start. RLIMIT_NPROC counts every thread of
// the process's real user, in every process, and binds all users but root.
// Where the limit leaves `wanted` even to every thread of the system, that
// smaller figure is returned without counting the user's one process at a
// time.
std::optional<int64_t> ThreadsLeft(int64_t wanted);
// Descriptors this process may still open under RLIMIT_NOFILE.
std::optional<int64_t> DescriptorsLeft();

} // namespace platform
