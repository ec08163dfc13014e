#include "platform/files/FileReplacement.h"

#include "platform/files/FileLock.h"
#include "platform/files/StreamErrors.h"

#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <signal.h>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace {

// Temporary files are named ".<entry's name>.<pid>-<n>" beside the entry.
std::string TemporaryPrefix(const TReplacedEntry &entry) { return "." + entry.Name() + "."; }

// The value of a text of decimal digits alone, if it fits.
std::optional<int> DecimalOf(std::string_view text)
{
    int value = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || text.front() < '0' || text.front() > '9' || stop != end || error != std::errc())
        return std::nullopt;
    return value;
}

// The process whose temporary file of the target the name is, if it is one.
std::optional<pid_t> TemporaryOwner(std::string_view name, const std::string &prefix)
{
    if (!name.starts_with(prefix))
        return std::nullopt;
    name.remove_prefix(prefix.size());
    const auto dash = name.find('-');
    if (dash == std::string_view::npos || !DecimalOf(name.substr(dash + 1)))
        return std::nullopt;
    const auto pid = DecimalOf(name.substr(0, dash));
    return pid && *pid > 0 ? pid : std::nullopt;
}

// Removes the temporary files that replacements of the target left behind
// when their process was killed before it could: those whose process no
// longer runs. One that runs, this one included, may be writing its own.
void RemoveOrphanedTemporaries(const TReplacedEntry &target)
{
    const int listed = ::openat(target.Directory(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *directory = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!directory) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    const std::string prefix = TemporaryPrefix(target);
    while (const dirent *entry = ::readdir(directory)) {
        const auto owner = TemporaryOwner(entry->d_name, prefix);
        struct stat file {};
        if (owner && ::kill(*owner, 0) != 0 && errno == ESRCH &&
            ::fstatat(::dirfd(directory), entry->d_name, &file, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(file.st_mode))
            ::unlinkat(::dirfd(directory), entry->d_name, 0);
    }
    ::closedir(directory);
}

// A new file beside the target, created with the mode a plain create would
// give (0666 less the umask). O_EXCL: never through a link put in its way.
int CreateTemporary(const TReplacedEntry &target, std::string &name)
{
    const std::string stem = TemporaryPrefix(target) + std::to_string(::getpid());
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = stem + "-" + std::to_string(attempt);
        const int fd = ::openat(target.Directory(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The old file, readable where the permissions allow, so that a caller can
// keep a copy of it. A link to nothing has none; a link found in the entry's
// place since it was resolved is not followed (ELOOP).
int OpenOld(const TReplacedEntry &target)
{
    if (target.DanglingLink()) {
        errno = ENOENT;
        return -1;
    }
    constexpr int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
    const int fd = OpenLockedAt(target.Directory(), target.Name(), O_RDWR | flags);
    return fd < 0 && errno == EACCES ? OpenLockedAt(target.Directory(), target.Name(), O_WRONLY | flags) : fd;
}

// Gives a new file the old one's permissions and, when root saves it, its
// owner and group, so that a save never changes who may read the file. The
// owner first: a change of owner may clear the set-ID bits.
bool TakeOver(int fd, const struct stat &old)
{
    struct stat made {};
    if (::fstat(fd, &made) != 0)
        return false;
    if (::geteuid() == 0 && (made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        ::fchown(fd, made.st_uid != old.st_uid ? old.st_uid : static_cast<uid_t>(-1),
                 made.st_gid != old.st_gid ? old.st_gid : static_cast<gid_t>(-1)) != 0)
        return false;
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

} // namespace

TFileReplacement::TFileReplacement(const std::string &fileName) : FileName(fileName), Target(fileName)
{
    if (Target.Refused())
        throw EFCreateError(FileName);
    OldFd = OpenOld(Target);
    const bool exists = OldFd >= 0;
    const bool replaceable = exists ? ::fstat(OldFd, &Old) == 0 : errno == ENOENT;
    if (replaceable) {
        RemoveOrphanedTemporaries(Target);
        Fd = CreateTemporary(Target, TemporaryName);
    }
    if (Fd < 0 || (exists && !TakeOver(Fd, Old))) {
        Release();
        throw EFCreateError(FileName);
    }
}

TFileReplacement::~TFileReplacement() { Release(); }

void TFileReplacement::Release()
{
    if (Fd >= 0) {
        ::close(Fd);
        ::unlinkat(Target.Directory(), TemporaryName.c_str(), 0);
        Fd = -1;
    }
    if (OldFd >= 0) {
        ::close(OldFd);
        OldFd = -1;
    }
}

void TFileReplacement::ReadOld(const std::function<void(std::string_view)> &piece) const
{
    if (OldFd < 0)
        return;
    char buffer[65536];
    for (off_t offset = 0;;) {
        const ssize_t done = ::pread(OldFd, buffer, sizeof buffer, offset);
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0 && errno == EBADF)
            throw EFOpenError(FileName);
        if (done < 0)
            throw EReadError();
        if (done == 0)
            return;
        piece(std::string_view(buffer, static_cast<size_t>(done)));
        offset += done;
    }
}

void TFileReplacement::CopyOldTo(TFileReplacement &copy) const
{
    // A copy of a file kept private stays private, from its first byte.
    if (OldFd >= 0 && !TakeOver(copy.Fd, Old))
        throw EFCreateError(copy.FileName);
    ReadOld([&copy](std::string_view piece) { copy.WriteBuffer(piece.data(), piece.size()); });
}

void TFileReplacement::GiveNewFileMode(mode_t mode)
{
    if (OldFd < 0 && ::fchmod(Fd, mode) != 0)
        throw EFCreateError(FileName);
}

void TFileReplacement::WriteBuffer(const void *buffer, size_t count)
{
    const auto *bytes = static_cast<const char *>(buffer);
    while (count > 0) {
        const ssize_t done = ::write(Fd, bytes, count);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            throw EWriteError();
        bytes += done;
        count -= static_cast<size_t>(done);
    }
}

void TFileReplacement::Commit()
{
    // A failed close can mean lost data on some file systems.
    const int fd = Fd;
    Fd = -1;
    const bool flushed = ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!flushed || !closed) {
        ::unlinkat(Target.Directory(), TemporaryName.c_str(), 0);
        throw EWriteError();
    }
    // Replaces the entry itself: a link put in its place meanwhile goes, it
    // is not followed.
    if (::renameat(Target.Directory(), TemporaryName.c_str(), Target.Directory(), Target.Name().c_str()) != 0) {
        ::unlinkat(Target.Directory(), TemporaryName.c_str(), 0);
        throw EFCreateError(FileName);
    }
    // Makes the new name durable; the file is whole either way, so a failure
    // here changes nothing the caller could act on.
    const int directory = ::openat(Target.Directory(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
}

} // namespace platform
