#include "platform/net/IcmpControlMessages.h"

#include <cstring>
#include <ctime> // struct timespec, which linux/errqueue.h uses undeclared
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <span>
#include <sys/socket.h>

namespace platform::icmp {

namespace {

constexpr size_t HeaderSize = CMSG_LEN(0);

// The data of the first message of this level and type that carries at
// least minSize bytes of it. The walk stops at the first message that does
// not lie wholly inside the buffer: nothing after it can be located.
std::optional<std::span<const uint8_t>> FindMessage(const void *control, size_t size, int level, int type,
                                                    size_t minSize)
{
    const auto *bytes = static_cast<const uint8_t *>(control);
    if (!bytes)
        return std::nullopt;
    for (size_t offset = 0; size - offset >= HeaderSize;) {
        cmsghdr header;
        std::memcpy(&header, bytes + offset, sizeof header);
        if (header.cmsg_len < HeaderSize || header.cmsg_len > size - offset)
            return std::nullopt;
        const size_t dataSize = header.cmsg_len - HeaderSize;
        if (header.cmsg_level == level && header.cmsg_type == type && dataSize >= minSize)
            return std::span{bytes + offset + HeaderSize, dataSize};
        const size_t step = CMSG_ALIGN(header.cmsg_len);
        if (step >= size - offset)
            return std::nullopt;
        offset += step;
    }
    return std::nullopt;
}

} // namespace

std::optional<uint8_t> ReadReceivedTtl(const void *control, size_t size)
{
    int ttl = 0;
    const auto data = FindMessage(control, size, SOL_IP, IP_TTL, sizeof ttl);
    if (!data)
        return std::nullopt;
    std::memcpy(&ttl, data->data(), sizeof ttl);
    return static_cast<uint8_t>(ttl);
}

std::optional<QueuedError> ReadQueuedError(const void *control, size_t size)
{
    sock_extended_err error;
    const auto data = FindMessage(control, size, SOL_IP, IP_RECVERR, sizeof error);
    if (!data)
        return std::nullopt;
    std::memcpy(&error, data->data(), sizeof error);
    QueuedError queued{error.ee_origin, error.ee_type, error.ee_code, error.ee_errno, std::nullopt};
    // The kernel puts the sender right after the error (SO_EE_OFFENDER), if
    // the message is long enough to hold it; a local error leaves it unset.
    sockaddr_in offender;
    if (data->size() >= sizeof error + sizeof offender) {
        std::memcpy(&offender, data->data() + sizeof error, sizeof offender);
        if (offender.sin_family == AF_INET)
            queued.Offender = offender.sin_addr.s_addr;
    }
    return queued;
}

} // namespace platform::icmp
