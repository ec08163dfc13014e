#include "platform/net/NameLookup.h"

#include "platform/net/StopSignal.h"

#include <cerrno>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

std::optional<uint32_t> FirstIPv4Address(const std::string &name)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_RAW;
    addrinfo *found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    std::optional<uint32_t> first;
    for (const addrinfo *entry = found; entry && !first; entry = entry->ai_next)
        if (entry->ai_family == AF_INET && entry->ai_addrlen >= sizeof(sockaddr_in))
            first = reinterpret_cast<const sockaddr_in *>(entry->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return first;
}

// One lookup, shared by the thread that runs it and the caller that waits
// for it; whichever lets go last frees it.
struct TLookup {
    explicit TLookup(std::string name) : Name(std::move(name)), Done(eventfd(0, EFD_CLOEXEC)) {}
    ~TLookup()
    {
        if (Done >= 0)
            close(Done);
    }
    TLookup(const TLookup &) = delete;
    TLookup &operator=(const TLookup &) = delete;

    const std::string Name;
    // Readable once Address holds the outcome.
    const int Done;
    std::mutex Lock;
    std::optional<uint32_t> Address;
};

// Starts the lookup on a thread of its own, or returns nothing where no
// thread or descriptor is to be had.
std::shared_ptr<TLookup> StartLookup(const std::string &name)
{
    auto lookup = std::make_shared<TLookup>(name);
    if (lookup->Done < 0)
        return nullptr;
    try {
        std::thread([lookup] {
            const auto address = FirstIPv4Address(lookup->Name);
            {
                std::lock_guard guard(lookup->Lock);
                lookup->Address = address;
            }
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = write(lookup->Done, &one, sizeof one);
        }).detach();
    } catch (const std::system_error &) {
        return nullptr;
    }
    return lookup;
}

} // namespace

std::optional<uint32_t> LookUpName(const std::string &name)
{
    const auto lookup = StartLookup(name);
    // Unstoppable, but resolved all the same.
    if (!lookup)
        return FirstIPv4Address(name);
    pollfd waits[] = {{lookup->Done, POLLIN, 0}, {StopSignalFd(), POLLIN, 0}};
    while (poll(waits, 2, -1) < 0)
        if (errno != EINTR)
            return std::nullopt;
    if (!(waits[0].revents & POLLIN))
        return std::nullopt;
    std::lock_guard guard(lookup->Lock);
    return lookup->Address;
}

} // namespace platform
