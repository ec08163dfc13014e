#pragma once

#include <chrono>
#include <string>

namespace platform {

// How long a file that another process holds locked is waited for. Another
// instance holds the control file only while it reads or replaces it.
constexpr std::chrono::milliseconds LockWait{2000};

// Opens the regular file under the name with the flags and takes its
// exclusive flock, waiting up to LockWait while another process holds it.
// A lock that comes after a replacement was renamed over the name is on a
// file no longer called so: the name is opened again, so that the lock is
// always on the file the name stands for. Returns the descriptor, or -1 with
// errno: ENOENT when there is no such file, EINVAL for anything but a
// regular file, EWOULDBLOCK when the lock stayed held, else the open's.
int OpenLocked(const std::string &name, int flags);
// The same for a name in the directory (a descriptor, or AT_FDCWD). With
// O_NOFOLLOW the name is the file's own entry: a link there is ELOOP.
int OpenLockedAt(int directory, const std::string &name, int flags);

} // namespace platform
