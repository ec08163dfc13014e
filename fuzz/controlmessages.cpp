// The control messages recvmsg hands over with an ICMP reply or error: the
// input is the control buffer, msg_controllen its size. It is copied to a
// buffer of exactly that size, so AddressSanitizer catches any read past
// msg_controllen, and read once more from an odd address, where
// UndefinedBehaviorSanitizer catches any field read in place. The checks
// below catch a TTL, an error or a sender read from a message that is not
// wholly in the buffer, or a well-formed first message passed over.
#include "platform/net/IcmpControlMessages.h"

#include <cstdlib>
#include <cstring>
#include <ctime> // struct timespec, which linux/errqueue.h uses undeclared
#include <linux/errqueue.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>

using namespace platform::icmp;

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// A message lying wholly in the buffer at this offset: its header, and its
// data as far as cmsg_len claims.
struct Message {
    int Level;
    int Type;
    const uint8_t *Data;
    size_t DataSize;
};

std::optional<Message> WholeMessageAt(const uint8_t *bytes, size_t size, size_t offset)
{
    if (offset > size || size - offset < CMSG_LEN(0))
        return std::nullopt;
    cmsghdr header;
    std::memcpy(&header, bytes + offset, sizeof header);
    if (header.cmsg_len < CMSG_LEN(0) || header.cmsg_len > size - offset)
        return std::nullopt;
    return Message{header.cmsg_level, header.cmsg_type, bytes + offset + CMSG_LEN(0), header.cmsg_len - CMSG_LEN(0)};
}

bool IsIp(const Message &message, int type) { return message.Level == SOL_IP && message.Type == type; }

bool TtlFrom(const Message &message, uint8_t ttl)
{
    int value = 0;
    if (!IsIp(message, IP_TTL) || message.DataSize < sizeof value)
        return false;
    std::memcpy(&value, message.Data, sizeof value);
    return static_cast<uint8_t>(value) == ttl;
}

// The error is this message's, with its sender exactly where the message
// holds one of the IPv4 family.
bool ErrorFrom(const Message &message, const QueuedError &error)
{
    sock_extended_err queued;
    sockaddr_in sender;
    if (!IsIp(message, IP_RECVERR) || message.DataSize < sizeof queued)
        return false;
    std::memcpy(&queued, message.Data, sizeof queued);
    std::optional<uint32_t> offender;
    if (message.DataSize >= sizeof queued + sizeof sender) {
        std::memcpy(&sender, message.Data + sizeof queued, sizeof sender);
        if (sender.sin_family == AF_INET)
            offender = sender.sin_addr.s_addr;
    }
    return error == QueuedError{queued.ee_origin, queued.ee_type, queued.ee_code, queued.ee_errno, offender};
}

// Messages start only where the walk can reach: at multiples of the
// alignment from the buffer's start.
template <typename Matches>
bool SomeWholeMessage(const uint8_t *bytes, size_t size, Matches matches)
{
    for (size_t offset = 0; offset < size; offset += CMSG_ALIGN(1)) {
        const auto message = WholeMessageAt(bytes, size, offset);
        if (message && matches(*message))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size)
{
    // new[] aligns as malloc does, enough for any control message; the odd
    // copy ends where its allocation does, as the exact one.
    const std::unique_ptr<uint8_t[]> exact(new uint8_t[size]);
    const std::unique_ptr<uint8_t[]> shifted(new uint8_t[size + 1]);
    const uint8_t *bytes = exact.get();
    const uint8_t *odd = shifted.get() + 1;
    if (size) {
        std::memcpy(exact.get(), input, size);
        std::memcpy(shifted.get() + 1, input, size);
    }

    const auto ttl = ReadReceivedTtl(bytes, size);
    Require(ttl == ReadReceivedTtl(odd, size));
    if (ttl)
        Require(SomeWholeMessage(bytes, size, [&](const Message &m) { return TtlFrom(m, *ttl); }));

    const auto error = ReadQueuedError(bytes, size);
    Require(error == ReadQueuedError(odd, size));
    if (error)
        Require(SomeWholeMessage(bytes, size, [&](const Message &m) { return ErrorFrom(m, *error); }));

    // The first message, whole and well-formed, is never passed over.
    if (const auto first = WholeMessageAt(bytes, size, 0)) {
        if (IsIp(*first, IP_TTL) && first->DataSize >= sizeof(int))
            Require(ttl && TtlFrom(*first, *ttl));
        if (IsIp(*first, IP_RECVERR) && first->DataSize >= sizeof(sock_extended_err))
            Require(error && ErrorFrom(*first, *error));
    }
    return 0;
}
