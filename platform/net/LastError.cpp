/*
 * Keeps one error value per thread, so threads never overwrite each other's last error.
 */
#include "platform/net/LastError.h"

namespace platform {

namespace {
thread_local int ThreadLastError = 0;
}

int GetLastError() { return ThreadLastError; }

void SetLastError(int error) { ThreadLastError = error; }

} // namespace platform
