#include "platform/files/ReplacedEntry.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The kernel's MAXSYMLINKS.
constexpr int MaxLinks = 40;

// The names of a path in order. A trailing slash asks for a directory: it
// adds ".", which is never an entry.
std::deque<std::string> ComponentsOf(std::string_view path)
{
    std::deque<std::string> components;
    for (size_t start = 0; start < path.size();) {
        const size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start)
            components.emplace_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    if (!components.empty() && path.ends_with('/'))
        components.emplace_back(".");
    return components;
}

// What fs.protected_symlinks lets a process follow. The kernel asks for the
// fs user, which is the effective one in a program that never sets it apart.
bool MayFollow(const struct stat &directory, const struct stat &link)
{
    constexpr mode_t shared = S_ISVTX | S_IWOTH;
    return link.st_uid == ::geteuid() || (directory.st_mode & shared) != shared || link.st_uid == directory.st_uid;
}

TDescriptor OpenPath(int directory, const char *name, int flags)
{
    return TDescriptor(::openat(directory, name, O_PATH | O_CLOEXEC | flags));
}

// The target of a link opened with O_PATH | O_NOFOLLOW.
std::optional<std::string> TargetOf(int link)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlinkat(link, "", target, sizeof target);
    if (length < 0 || static_cast<size_t>(length) == sizeof target)
        return std::nullopt;
    return std::string(target, static_cast<size_t>(length));
}

} // namespace

TReplacedEntry::TReplacedEntry(const std::string &fileName)
{
    const auto take = [this](TDescriptor directory, const std::string &name, bool dangling) {
        Dir = std::move(directory);
        EntryName = name;
        Dangling = dangling;
    };
    // Each step holds the directory it has reached and checked, never a name
    // of it that could be made to lead elsewhere meanwhile.
    TDescriptor directory = OpenPath(AT_FDCWD, fileName.starts_with('/') ? "/" : ".", O_DIRECTORY);
    std::deque<std::string> pending = ComponentsOf(fileName);
    // The link the name ends in, once followed, and its directory.
    TDescriptor linkDirectory;
    std::string linkName;
    int links = 0;
    while (directory.Valid() && !pending.empty()) {
        const std::string name = std::move(pending.front());
        pending.pop_front();
        const bool last = pending.empty();
        if (name == "." || name == "..") {
            if (last)
                return;
            if (name == "..")
                directory = OpenPath(directory.Get(), "..", O_DIRECTORY);
            continue;
        }
        TDescriptor entry = OpenPath(directory.Get(), name.c_str(), O_NOFOLLOW);
        if (!entry.Valid()) {
            if (errno == ENOENT && !linkName.empty())
                take(std::move(linkDirectory), linkName, true);
            else if (errno == ENOENT && last)
                take(std::move(directory), name, false);
            return;
        }
        struct stat found {};
        if (::fstat(entry.Get(), &found) != 0)
            return;
        if (S_ISLNK(found.st_mode)) {
            struct stat holder {};
            if (::fstat(directory.Get(), &holder) != 0 || !MayFollow(holder, found) || ++links > MaxLinks)
                return;
            const auto target = TargetOf(entry.Get());
            if (!target)
                return;
            if (last && linkName.empty()) {
                linkDirectory = TDescriptor(::fcntl(directory.Get(), F_DUPFD_CLOEXEC, 0));
                if (!linkDirectory.Valid())
                    return;
                linkName = name;
            }
            const auto components = ComponentsOf(*target);
            pending.insert(pending.begin(), components.begin(), components.end());
            if (target->starts_with('/'))
                directory = OpenPath(AT_FDCWD, "/", O_DIRECTORY);
            continue;
        }
        if (last) {
            take(std::move(directory), name, false);
            return;
        }
        if (!S_ISDIR(found.st_mode))
            return;
        directory = std::move(entry);
    }
}

} // namespace platform
