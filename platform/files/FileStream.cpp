/*
 * Opens a file read-only under OpenLocked's lock, keeps the size it had when opened, and reads
 * exact byte counts, retrying interrupted reads.
 */
#include "platform/files/FileStream.h"

#include "platform/files/FileLock.h"
#include "platform/files/StreamErrors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

TFileStream::TFileStream(const std::string &fileName)
{
    // Non-blocking, so that a FIFO of that name cannot hang the open.
    Fd = OpenLocked(fileName, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat status {};
    // Both failures throw EFOpenError; the descriptor is closed first, because no destructor runs
    // when a constructor throws.
    if (Fd < 0 || ::fstat(Fd, &status) != 0) {
        if (Fd >= 0)
            ::close(Fd);
        throw EFOpenError(fileName);
    }
    FileSize = status.st_size;
}

TFileStream::~TFileStream() { ::close(Fd); }

void TFileStream::ReadBuffer(void *buffer, size_t count)
{
    auto *bytes = static_cast<char *>(buffer);
    while (count > 0) {
        const ssize_t done = ::read(Fd, bytes, count);
        if (done < 0 && errno == EINTR)
            continue;
        // Zero here is end of file before count bytes arrived, so a file that shrank since it was
        // opened throws.
        if (done <= 0)
            throw EReadError();
        bytes += done;
        count -= static_cast<size_t>(done);
    }
}

} // namespace platform
