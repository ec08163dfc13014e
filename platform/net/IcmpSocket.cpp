// Opening and setting up the ICMP sockets the echo library sends on.
#include "platform/net/IcmpSocket.h"

#include "platform/net/StopSignal.h"
#include "platform/privilege/RawSocketClient.h"

#include <atomic>
#include <cerrno>
#include <linux/filter.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::icmp {

namespace {

std::atomic<uint16_t> NextIdentifier{static_cast<uint16_t>(getpid() * 251)};

// Whether the datagram socket or the raw one opened last, so that a machine
// without ping sockets is not refused one for every handle.
enum class SocketKind : uint8_t { Unknown, Datagram, Raw };
std::atomic<SocketKind> WorkingKind{SocketKind::Unknown};

// Where a broker keeps CAP_NET_RAW for this process, only it can open one; a
// stop of the sweep gives up the wait for its answer.
int OpenRawSocket()
{
    if (privilege::RawSocketBrokerStarted())
        return privilege::RequestRawSocket(StopSignalFd());
    return socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
}

int OpenDatagramSocket() { return socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP); }

// Only refusals of the datagram socket itself fall back to raw:
//  EACCES: net.ipv4.ping_group_range excludes our group;
//  EPROTONOSUPPORT: a kernel or container without ping sockets;
//  EAFNOSUPPORT: the same, as some container kernels report it.
// Anything else (EMFILE, ENFILE, ENOBUFS, ENOMEM) would fail the raw
// socket as well, so it is reported as it is.
bool DatagramRefused(int error) { return error == EACCES || error == EPROTONOSUPPORT || error == EAFNOSUPPORT; }

bool OnlyOurRepliesPass(int fd, uint16_t identifier)
{
    // A set bit drops that ICMP type: only echo replies reach the queue.
    // Errors about our requests still come, through the error queue.
    icmp_filter types{};
    types.data = ~(1u << ICMP_ECHOREPLY);
    if (setsockopt(fd, SOL_RAW, ICMP_FILTER, &types, sizeof types) != 0)
        return false;
    // Drop other processes' replies in the kernel, so hundreds of sockets do
    // not each read every reply. The type filter above runs first, so every
    // packet seen here is an echo reply and the type needs no second check.
    // A raw socket's packet starts at the IP header. Loads read big-endian,
    // the order the identifier is sent in, so it is compared without htons.
    // A load past the end of a short packet drops it too.
    sock_filter code[] = {
        BPF_STMT(BPF_LDX | BPF_B | BPF_MSH, 0),                // X = IP header length in bytes (4 * IHL)
        BPF_STMT(BPF_LD | BPF_H | BPF_IND, 4),                 // A = 16-bit ICMP identifier at offset X+4
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, identifier, 0, 1), // identifier ours? else skip to drop
        BPF_STMT(BPF_RET | BPF_K, 0xFFFFFFFFu),                // accept the whole packet
        BPF_STMT(BPF_RET | BPF_K, 0),                          // drop
    };
    sock_fprog program{static_cast<unsigned short>(std::size(code)), code};
    return setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) == 0;
}

void DiscardQueue(int fd, int flags)
{
    uint8_t discarded;
    bool failedBefore = false;
    for (;;) {
        if (recv(fd, &discarded, sizeof discarded, flags | MSG_DONTWAIT) >= 0) {
            failedBefore = false;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK || failedBefore) {
            return;
        } else {
            failedBefore = true; // a pending ICMP error fails one read, then reading goes on
        }
    }
}

} // namespace

// Nothing queued before an echo is sent can answer it, yet it takes buffer
// room, and a full buffer makes the kernel drop the answer. A raw socket
// takes every ICMP packet on the host until its filters are in place, and
// every host's ICMP errors for good, since no filter reaches its error queue.
void DiscardQueued(int fd)
{
    DiscardQueue(fd, 0);
    DiscardQueue(fd, MSG_ERRQUEUE);
}

void ForgetWorkingSocketKind() { WorkingKind.store(SocketKind::Unknown); }

EchoSocket *OpenEchoSocket()
{
    bool raw = WorkingKind.load() == SocketKind::Raw;
    int fd = raw ? OpenRawSocket() : OpenDatagramSocket();
    if (!raw && fd < 0 && DatagramRefused(errno)) {
        // Without CAP_NET_RAW this fails with EPERM, the error the user
        // needs to see: grant the capability or widen ping_group_range.
        fd = OpenRawSocket();
        raw = true;
    } else if (raw && fd < 0 && (errno == EPERM || errno == EACCES)) {
        // The raw socket that opened before is refused now; ping sockets may
        // be allowed meanwhile. If not, the raw socket's refusal stands, as
        // when the datagram socket is tried first.
        const int refusal = errno;
        fd = OpenDatagramSocket();
        if (fd >= 0)
            raw = false;
        else if (DatagramRefused(errno))
            errno = refusal;
    }
    if (fd < 0)
        return nullptr;
    WorkingKind.store(raw ? SocketKind::Raw : SocketKind::Datagram);
    // ICMP errors about our requests (unreachable, TTL exceeded) arrive on
    // the error queue, with the request they quote.
    const int on = 1;
    bool ready = setsockopt(fd, SOL_IP, IP_RECVERR, &on, sizeof on) == 0;
    uint16_t identifier = 0;
    if (raw) {
        // The kernel neither picks an identifier nor sorts replies by it for a
        // raw socket; both are ours to do.
        identifier = NextIdentifier.fetch_add(1);
        ready = ready && OnlyOurRepliesPass(fd, identifier);
    } else {
        // A datagram socket delivers ICMP alone, so the TTL comes as a
        // control message; a raw socket reads it from the IP header.
        ready = ready && setsockopt(fd, SOL_IP, IP_RECVTTL, &on, sizeof on) == 0;
    }
    if (!ready) {
        const int error = errno;
        close(fd);
        errno = error;
        return nullptr;
    }
    return new EchoSocket{fd, raw, identifier, 0, -1, 0, {}};
}

void CloseEchoSocket(EchoSocket *socket)
{
    close(socket->Fd);
    delete socket;
}

// The kernel hands every ICMP packet to every raw socket whose peer it
// matches; an unconnected socket matches all, so each reply would be copied
// to all of a sweep's sockets for their filters to drop. Connected, a socket
// gets its own host's packets only, and the errors quoting its requests.
bool ConnectRaw(EchoSocket &socket, const sockaddr_in &to)
{
    if (!socket.Raw || socket.Peer == to.sin_addr.s_addr)
        return true;
    if (connect(socket.Fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0)
        return false;
    socket.Peer = to.sin_addr.s_addr;
    return true;
}

bool SetTtl(EchoSocket &socket, uint8_t ttl)
{
    if (socket.Ttl == ttl)
        return true;
    const int value = ttl;
    if (setsockopt(socket.Fd, SOL_IP, IP_TTL, &value, sizeof value) != 0)
        return false;
    socket.Ttl = ttl;
    return true;
}

} // namespace platform::icmp
