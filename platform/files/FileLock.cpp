/*
 * Opens the name, locks the file, then checks by device and inode that the name still points at
 * that file, reopening until it does or LockWait runs out. Every failure after the open goes
 * through Fail, which sets errno after the close so the close cannot overwrite it.
 */
#include "platform/files/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

// Short against the wait, long against the system calls.
constexpr std::chrono::milliseconds RetryInterval{10};

bool NamesFile(int directory, const std::string &name, int flags, const struct stat &file)
{
    struct stat named {};
    // With O_NOFOLLOW the entry itself is compared, so a link now in the file's place never
    // matches.
    return ::fstatat(directory, name.c_str(), &named, flags & O_NOFOLLOW ? AT_SYMLINK_NOFOLLOW : 0) == 0 &&
           named.st_dev == file.st_dev && named.st_ino == file.st_ino;
}

int Fail(int fd, int error)
{
    ::close(fd);
    errno = error;
    return -1;
}

} // namespace

int OpenLocked(const std::string &name, int flags) { return OpenLockedAt(AT_FDCWD, name, flags); }

int OpenLockedAt(int directory, const std::string &name, int flags)
{
    const auto deadline = std::chrono::steady_clock::now() + LockWait;
    for (;;) {
        const int fd = ::openat(directory, name.c_str(), flags);
        if (fd < 0)
            return -1;
        struct stat file {};
        if (::fstat(fd, &file) != 0)
            return Fail(fd, errno);
        if (!S_ISREG(file.st_mode))
            return Fail(fd, EINVAL);
        // Polled with LOCK_NB rather than blocking, so the wait can stop at the deadline.
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR)
                return Fail(fd, errno);
            if (std::chrono::steady_clock::now() >= deadline)
                return Fail(fd, EWOULDBLOCK);
            std::this_thread::sleep_for(RetryInterval);
        }
        if (NamesFile(directory, name, flags, file))
            return fd;
        if (std::chrono::steady_clock::now() >= deadline)
            return Fail(fd, EWOULDBLOCK);
        ::close(fd);
    }
}

} // namespace platform
