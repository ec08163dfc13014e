#include "platform/files/FileReplacement.h"

#include "platform/files/FileLock.h"
#include "platform/files/StreamErrors.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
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

// The file a name stands for: a link's target, or the name itself.
std::string ResolvedTarget(const std::string &fileName)
{
    struct stat entry {};
    if (::lstat(fileName.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode))
        return fileName;
    char resolved[PATH_MAX];
    return ::realpath(fileName.c_str(), resolved) ? std::string(resolved) : fileName;
}

std::string DirectoryOf(const std::string &path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Temporary files are named ".<target's name>.<pid>-<n>" beside the target.
std::string TemporaryPrefix(const std::string &target) { return "." + BaseNameOf(target) + "."; }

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
void RemoveOrphanedTemporaries(const std::string &target)
{
    DIR *directory = ::opendir(DirectoryOf(target).c_str());
    if (!directory)
        return;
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
// give (0666 less the umask).
int CreateTemporary(const std::string &target, std::string &name)
{
    const std::string stem = DirectoryOf(target) + "/" + TemporaryPrefix(target) + std::to_string(::getpid());
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = stem + "-" + std::to_string(attempt);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The old file, readable where the permissions allow, so that a caller can
// keep a copy of it.
int OpenOld(const std::string &target)
{
    constexpr int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    const int fd = OpenLocked(target, O_RDWR | flags);
    return fd < 0 && errno == EACCES ? OpenLocked(target, O_WRONLY | flags) : fd;
}

} // namespace

TFileReplacement::TFileReplacement(const std::string &fileName) : FileName(fileName), Target(ResolvedTarget(fileName))
{
    OldFd = OpenOld(Target);
    const bool exists = OldFd >= 0;
    struct stat old {};
    const bool replaceable = exists ? ::fstat(OldFd, &old) == 0 : errno == ENOENT;
    if (replaceable) {
        RemoveOrphanedTemporaries(Target);
        Fd = CreateTemporary(Target, TemporaryName);
    }
    // The replacement keeps the old file's permissions.
    OldMode = old.st_mode & 07777;
    if (Fd < 0 || (exists && ::fchmod(Fd, OldMode) != 0)) {
        Release();
        throw EFCreateError(FileName);
    }
}

TFileReplacement::~TFileReplacement() { Release(); }

void TFileReplacement::Release()
{
    if (Fd >= 0) {
        ::close(Fd);
        ::unlink(TemporaryName.c_str());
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
    ReadOld([&copy](std::string_view piece) { copy.WriteBuffer(piece.data(), piece.size()); });
    // A copy of a file kept private stays private.
    if (::fchmod(copy.Fd, OldMode) != 0)
        throw EFCreateError(copy.FileName);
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
        ::unlink(TemporaryName.c_str());
        throw EWriteError();
    }
    if (::rename(TemporaryName.c_str(), Target.c_str()) != 0) {
        ::unlink(TemporaryName.c_str());
        throw EFCreateError(FileName);
    }
    // Makes the new name durable; the file is whole either way, so a failure
    // here changes nothing the caller could act on.
    const int directory = ::open(DirectoryOf(Target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
}

} // namespace platform
