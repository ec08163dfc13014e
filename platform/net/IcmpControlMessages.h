#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// The control messages recvmsg hands over with an ICMP packet or an entry of
// the error queue. The buffer is read as untrusted: a message is seen only
// where it lies wholly inside the length given, and every field is copied
// out, since the buffer need not be aligned.
namespace platform::icmp {

// The TTL of a datagram socket's reply, from its IP_TTL message.
std::optional<uint8_t> ReadReceivedTtl(const void *control, size_t size);

// An entry of the error queue, from its IP_RECVERR message.
struct QueuedError {
    uint8_t Origin = 0; // SO_EE_ORIGIN_*
    uint8_t Type = 0;   // the ICMP type and code, where the origin is ICMP
    uint8_t Code = 0;
    uint32_t Errno = 0;
    std::optional<uint32_t> Offender; // the IPv4 sender of the error, network byte order

    bool operator==(const QueuedError &) const = default;
};

std::optional<QueuedError> ReadQueuedError(const void *control, size_t size);

} // namespace platform::icmp
