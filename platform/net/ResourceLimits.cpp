#include "platform/net/ResourceLimits.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {

namespace {

struct DirectoryCloser {
    void operator()(DIR *directory) const { closedir(directory); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

// The number after "\nName:" in a /proc status text, or -1.
int64_t StatusField(std::string_view status, std::string_view name)
{
    const size_t at = status.find(name);
    if (at == std::string_view::npos)
        return -1;
    return std::strtoll(status.data() + at + name.size(), nullptr, 10);
}

// The threads of every process whose real user is `user`, as the kernel
// counts them against RLIMIT_NPROC. A process that ends meanwhile is skipped.
int64_t ThreadsOfUser(uid_t user)
{
    const Directory processes(opendir("/proc"));
    if (!processes)
        return 0;
    int64_t threads = 0;
    while (const dirent *entry = readdir(processes.get())) {
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0])))
            continue;
        const int fd =
            openat(dirfd(processes.get()), (std::string(entry->d_name) + "/status").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        char buffer[4096];
        const ssize_t got = read(fd, buffer, sizeof buffer - 1);
        close(fd);
        if (got <= 0)
            continue;
        buffer[got] = '\0';
        const std::string_view status(buffer, static_cast<size_t>(got));
        // "Uid:" lists the real user first.
        if (StatusField(status, "\nUid:") == static_cast<int64_t>(user))
            threads += std::max<int64_t>(0, StatusField(status, "\nThreads:"));
    }
    return threads;
}

// Every thread of the system: /proc/loadavg's fourth field is "running/all".
int64_t ThreadsOfSystem()
{
    const int fd = open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::numeric_limits<int64_t>::max();
    char buffer[256];
    const ssize_t got = std::max<ssize_t>(0, read(fd, buffer, sizeof buffer - 1));
    close(fd);
    buffer[got] = '\0';
    const std::string_view text(buffer, static_cast<size_t>(got));
    const size_t slash = text.find('/');
    if (slash == std::string_view::npos)
        return std::numeric_limits<int64_t>::max();
    return std::strtoll(text.data() + slash + 1, nullptr, 10);
}

// Open descriptors numbered below `limit`: the numbers left free below it
// are all the process may still open.
int64_t OpenDescriptorsBelow(rlim_t limit)
{
    const Directory descriptors(opendir("/proc/self/fd"));
    if (!descriptors)
        return 0;
    const int own = dirfd(descriptors.get());
    int64_t count = 0;
    while (const dirent *entry = readdir(descriptors.get())) {
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0])))
            continue;
        const long fd = std::strtol(entry->d_name, nullptr, 10);
        count += fd != own && static_cast<rlim_t>(fd) < limit;
    }
    return count;
}

} // namespace

std::optional<int64_t> ThreadsLeft(int64_t wanted)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NPROC, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || getuid() == 0)
        return std::nullopt;
    const auto most = static_cast<int64_t>(limit.rlim_cur);
    if (const int64_t surely = most - ThreadsOfSystem(); surely >= wanted)
        return surely;
    return most - ThreadsOfUser(getuid());
}

std::optional<int64_t> DescriptorsLeft()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    return static_cast<int64_t>(limit.rlim_cur) - OpenDescriptorsBelow(limit.rlim_cur);
}

} // namespace platform
