// The echo library on Linux ICMP sockets: one echo sent, its reply or error
// read and checked.
#include "platform/net/IcmpLibrary.h"

#include "platform/net/IcmpControlMessages.h"
#include "platform/net/IcmpPackets.h"
#include "platform/net/IcmpSocket.h"
#include "platform/net/LastError.h"
#include "platform/net/StopSignal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace platform {

namespace {

using icmp::EchoSocket;
using SteadyClock = std::chrono::steady_clock;

// One echo in flight: what a packet must show to be its answer.
struct PendingEcho {
    // The socket the echo went out on; its Fd, Raw flag and Identifier decide which packets
    // ReadReply and ReadError accept.
    EchoSocket &Socket;
    uint32_t Destination;
    // The sequence number put in this request; a reply or a quoted request must carry it.
    uint16_t Sequence;
    // Start of the round trip, taken just before sendto; it is also the base of the timeout
    // deadline.
    SteadyClock::time_point Sent;
    // The caller's buffer: one TICMPECHO record, then as much reply data as ReplySize leaves room
    // for.
    uint8_t *ReplyBuffer;
    uint32_t ReplySize;
};

bool IsOurEcho(const PendingEcho &echo, const icmp::EchoHeader &header)
{
    // Datagram sockets get their identifier from the kernel, so only the sequence is compared
    // there; raw sockets compare our own Identifier as well.
    return header.Sequence == echo.Sequence && (!echo.Socket.Raw || header.Identifier == echo.Socket.Identifier);
}

void SetRoundTrip(TICMPECHO &record, const PendingEcho &echo)
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - echo.Sent);
    // Clamped at zero so that a negative elapsed time never wraps in the unsigned fields; for
    // example, 2345 microseconds gives RTT 2 and RttFraction 345.
    const int64_t microseconds = std::max<int64_t>(0, elapsed.count());
    record.RTT = static_cast<uint32_t>(microseconds / 1000);
    record.RttFraction = static_cast<uint16_t>(microseconds % 1000);
}

void WriteRecord(void *replyBuffer, const TICMPECHO &record) { std::memcpy(replyBuffer, &record, sizeof record); }

HANDLE IcmpCreateFile()
{
    // The returned pointer itself serves as the handle; on failure, errno from opening the socket
    // becomes the thread's last error.
    EchoSocket *socket = icmp::OpenEchoSocket();
    if (!socket) {
        SetLastError(errno);
        return INVALID_HANDLE_VALUE;
    }
    return socket;
}

bool IcmpCloseHandle(HANDLE handle)
{
    // Null and INVALID_HANDLE_VALUE are refused without touching any socket.
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return false;
    icmp::CloseEchoSocket(static_cast<EchoSocket *>(handle));
    return true;
}

// A header for recvmsg: one buffer of data, the peer's address and room for
// control messages.
msghdr ReceivingInto(sockaddr_in &peer, iovec &data, char *control, size_t controlSize)
{
    msghdr message{};
    message.msg_name = &peer;
    message.msg_namelen = sizeof peer;
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = controlSize;
    return message;
}

// Reads one packet; true when it was the reply to the pending echo.
bool ReadReply(const PendingEcho &echo)
{
    EchoSocket &socket = echo.Socket;
    sockaddr_in from{};
    iovec data{socket.Received.data(), socket.Received.size()};
    alignas(cmsghdr) char control[128];
    msghdr message = ReceivingInto(from, data, control, sizeof control);
    const ssize_t got = recvmsg(socket.Fd, &message, MSG_DONTWAIT);
    // A packet cut short by the buffer, or one without a full IPv4 sender address, is not taken as
    // a reply.
    if (got < 0 || (message.msg_flags & MSG_TRUNC) || message.msg_namelen < sizeof from)
        return false;
    const auto size = static_cast<size_t>(got);
    const auto reply = socket.Raw ? icmp::ReadRawReply(socket.Received.data(), size)
                                  : icmp::ReadDatagramReply(socket.Received.data(), size);
    // Besides matching the identifier and sequence, the reply must come from the host the echo was
    // sent to.
    if (!reply || !IsOurEcho(echo, reply->Header) || from.sin_addr.s_addr != echo.Destination)
        return false;

    TICMPECHO record;
    record.Address = from.sin_addr.s_addr;
    record.Status = IP_SUCCESS;
    SetRoundTrip(record, echo);
    record.DataSize = static_cast<uint16_t>(reply->DataSize);
    // Data holds the offset of the reply data in the buffer, which starts right after the record.
    record.Data = sizeof record;
    record.Options.Ttl =
        socket.Raw ? reply->Ttl : icmp::ReadReceivedTtl(message.msg_control, message.msg_controllen).value_or(0);
    WriteRecord(echo.ReplyBuffer, record);
    // IcmpSendEcho has checked that ReplySize is at least sizeof record, so room cannot underflow;
    // reply data beyond room is left out, while DataSize still gives its full length.
    const size_t room = echo.ReplySize - sizeof record;
    std::memcpy(echo.ReplyBuffer + sizeof record, socket.Received.data() + reply->DataOffset,
                std::min(room, reply->DataSize));
    return true;
}

int32_t StatusOfLocalError(int error)
{
    if (error == EHOSTUNREACH)
        return IP_DEST_HOST_UNREACHABLE;
    if (error == ENETUNREACH)
        return IP_DEST_NET_UNREACHABLE;
    return IP_GENERAL_FAILURE;
}

// Reads one entry of the error queue; true when it was about the pending
// echo. The entry quotes the ICMP header of the request it concerns. The
// kernel queues an ICMP error only once its checksum verified, so unlike a
// raw reply it needs no second check here.
bool ReadError(const PendingEcho &echo)
{
    uint8_t quoted[64];
    sockaddr_in target{};
    iovec data{quoted, sizeof quoted};
    alignas(cmsghdr) char control[256];
    msghdr message = ReceivingInto(target, data, control, sizeof control);
    const ssize_t got = recvmsg(echo.Socket.Fd, &message, MSG_ERRQUEUE | MSG_DONTWAIT);
    if (got < 0) {
        // The error stays pending, and the socket keeps polling as failed,
        // when the kernel had no room left to queue its details.
        int pending = 0;
        socklen_t size = sizeof pending;
        getsockopt(echo.Socket.Fd, SOL_SOCKET, SO_ERROR, &pending, &size);
        return false;
    }
    // Only an error that quotes one of our echoes, sent to our destination, is taken.
    const auto header = icmp::ReadEchoHeader(quoted, static_cast<size_t>(got));
    if (!header || !IsOurEcho(echo, *header) || message.msg_namelen < sizeof target ||
        target.sin_addr.s_addr != echo.Destination)
        return false;

    const auto error = icmp::ReadQueuedError(message.msg_control, message.msg_controllen);
    if (!error)
        return false;
    TICMPECHO record;
    // The router or host that reported the error, or 0 when the entry names none.
    record.Address = error->Offender.value_or(0);
    // Errors carried by an ICMP message map by their type and code; errors raised locally map from
    // their errno.
    record.Status = error->Origin == SO_EE_ORIGIN_ICMP ? StatusOfIcmpError(error->Type, error->Code)
                                                       : StatusOfLocalError(static_cast<int>(error->Errno));
    SetRoundTrip(record, echo);
    WriteRecord(echo.ReplyBuffer, record);
    return true;
}

uint32_t Fail(int32_t status)
{
    // The IP status itself becomes the thread's last error, and the caller is told 0 replies
    // arrived.
    SetLastError(status);
    return 0;
}

uint32_t IcmpSendEcho(HANDLE handle, uint32_t destination, void *requestData, uint16_t requestSize,
                      TIPINFO *requestOptions, void *replyBuffer, uint32_t replySize, uint32_t timeout)
{
    // Nothing can be written without room for at least one record.
    if (!replyBuffer || replySize < sizeof(TICMPECHO))
        return Fail(IP_BUF_TOO_SMALL);
    // The record is zeroed first, so every later failure leaves an empty record behind.
    WriteRecord(replyBuffer, TICMPECHO{});
    if (!handle || handle == INVALID_HANDLE_VALUE || (requestSize && !requestData))
        return Fail(IP_GENERAL_FAILURE);
    EchoSocket &socket = *static_cast<EchoSocket *>(handle);
    // A TTL of 128 is used when no options are given; SetTtl skips the setsockopt call when the
    // value has not changed.
    if (!icmp::SetTtl(socket, requestOptions ? requestOptions->Ttl : 128))
        return Fail(IP_GENERAL_FAILURE);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = destination;
    if (!icmp::ConnectRaw(socket, to))
        return Fail(StatusOfLocalError(errno));
    // Stale packets are dropped before sending, so they neither fill the buffer nor get read as
    // the answer.
    icmp::DiscardQueued(socket.Fd);
    // Wraps from 65535 to 0 as a uint16_t.
    const uint16_t sequence = ++socket.Sequence;
    const auto request =
        icmp::BuildEchoRequest(socket.Identifier, sequence, static_cast<const uint8_t *>(requestData), requestSize);
    // 60 bytes is the largest IPv4 header (IHL 15 times 4), so a raw reply echoing the request
    // fits; anything longer than the buffer is flagged MSG_TRUNC and rejected by ReadReply.
    socket.Received.resize(60 + icmp::EchoHeaderSize + requestSize + 1);
    const PendingEcho echo{socket,   destination, sequence, SteadyClock::now(), static_cast<uint8_t *>(replyBuffer),
                           replySize};
    if (sendto(socket.Fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to) < 0)
        return Fail(StatusOfLocalError(errno));

    // A timeout of 0 puts the deadline at the send time, so the first pass of the loop reports
    // IP_REQ_TIMED_OUT.
    const auto deadline = echo.Sent + std::chrono::milliseconds(timeout);
    pollfd waits[2] = {{socket.Fd, POLLIN, 0}, {StopSignalFd(), POLLIN, 0}};
    for (;;) {
        if (StopRequested())
            return Fail(IP_GENERAL_FAILURE);
        // Rounded up, so a fraction of a millisecond left is not taken as expired: 0.3 ms left
        // gives 1.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
        if (left <= 0)
            return Fail(IP_REQ_TIMED_OUT);
        // A poll that times out or is interrupted loops back, where the stop request and the
        // deadline are checked again; a stop wakes poll through the second descriptor.
        if (poll(waits, 2, static_cast<int>(std::min<int64_t>(left, INT_MAX))) <= 0)
            continue;
        // Errors are read before replies; a packet that belongs to another echo is consumed, and
        // the wait goes on.
        if ((waits[0].revents & POLLERR) && ReadError(echo))
            return 1;
        if ((waits[0].revents & POLLIN) && ReadReply(echo))
            return 1;
    }
}

} // namespace

// The built-in ICMP library's entry points by name, as LoadLibraryA installs them for ICMP.DLL.
std::map<std::string, void *> IcmpEntryPoints()
{
    return {
        {"IcmpCreateFile", reinterpret_cast<void *>(&IcmpCreateFile)},
        {"IcmpCloseHandle", reinterpret_cast<void *>(&IcmpCloseHandle)},
        {"IcmpSendEcho", reinterpret_cast<void *>(&IcmpSendEcho)},
    };
}

} // namespace platform
