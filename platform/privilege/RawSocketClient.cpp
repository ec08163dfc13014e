#include "platform/privilege/RawSocketClient.h"

#include "platform/privilege/BrokerProtocol.h"
#include "platform/privilege/RawSocketBroker.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace platform::privilege {

namespace {

// Set before any other thread exists, and never changed after.
bool Started = false;
int BrokerFd = -1;

std::atomic<bool> Gone{false};
std::mutex RequestLock;
uint64_t LastSequence = 0; // under RequestLock

// More room than one descriptor takes, so that an answer with more is seen
// whole and refused, rather than cut short.
constexpr size_t DescriptorRoom = 4;

int Fail(int error)
{
    errno = error;
    return -1;
}

int Lost()
{
    Gone.store(true);
    return Fail(RawSocketBrokerGoneError);
}

// The descriptors an answer brought, closed unless one is taken.
struct Descriptors {
    std::vector<int> Fds;
    Descriptors() = default;
    Descriptors(const Descriptors &) = delete;
    Descriptors &operator=(const Descriptors &) = delete;
    ~Descriptors()
    {
        for (const int fd : Fds)
            close(fd);
    }
    int Take()
    {
        const int fd = Fds.front();
        Fds.clear();
        return fd;
    }
};

using Deadline = std::chrono::steady_clock::time_point;

// Waits until the broker's socket shows one of events, or anything wrong;
// false, with errno ECANCELED, once stopFd is readable, or with
// RawSocketBrokerSilentError once the deadline has passed.
bool WaitForBroker(short events, int stopFd, Deadline deadline)
{
    pollfd watched[] = {{BrokerFd, events, 0}, {stopFd, POLLIN, 0}};
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const int ready = left.count() > 0 ? poll(watched, std::size(watched), static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return false;
        if (ready == 0) {
            errno = RawSocketBrokerSilentError;
            return false;
        }
        if (watched[1].revents != 0) {
            errno = ECANCELED;
            return false;
        }
        if (watched[0].revents != 0)
            return true;
    }
}

bool Send(const BrokerRequest &request, int stopFd, Deadline deadline)
{
    for (;;) {
        if (!WaitForBroker(POLLOUT, stopFd, deadline))
            return false;
        const ssize_t sent = send(BrokerFd, &request, sizeof request, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent == static_cast<ssize_t>(sizeof request))
            return true;
        if (sent < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (sent < 0 && (errno == EPIPE || errno == ECONNRESET))
            Lost();
        return false;
    }
}

bool IsRawIcmpSocket(int fd)
{
    const auto option = [fd](int name) {
        int value = -1;
        socklen_t length = sizeof value;
        return getsockopt(fd, SOL_SOCKET, name, &value, &length) == 0 ? value : -1;
    };
    return option(SO_DOMAIN) == AF_INET && option(SO_TYPE) == SOCK_RAW && option(SO_PROTOCOL) == IPPROTO_ICMP;
}

// Every descriptor that came is collected, well formed or not, so that none
// stays open; false when the control data held anything but descriptors.
bool CollectDescriptors(msghdr &message, Descriptors &received)
{
    bool onlyRights = true;
    for (cmsghdr *header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        const size_t length = header->cmsg_len - CMSG_LEN(0);
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS || length % sizeof(int) != 0) {
            onlyRights = false;
            continue;
        }
        for (size_t offset = 0; offset < length; offset += sizeof(int)) {
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(header) + offset, sizeof fd);
            received.Fds.push_back(fd);
        }
    }
    return onlyRights;
}

// The answer to the request of this sequence number; earlier answers, to
// requests given up at a stop or a silence, are dropped on the way.
int Receive(uint64_t sequence, int stopFd, Deadline deadline)
{
    for (;;) {
        if (!WaitForBroker(POLLIN, stopFd, deadline))
            return -1;
        BrokerAnswer answer;
        iovec data{&answer, sizeof answer};
        alignas(cmsghdr) unsigned char control[CMSG_SPACE(DescriptorRoom * sizeof(int))];
        msghdr message{};
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t got = recvmsg(BrokerFd, &message, MSG_CMSG_CLOEXEC | MSG_DONTWAIT);
        Descriptors received;
        const bool onlyRights = got >= 0 && CollectDescriptors(message, received);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (got == 0 || (got < 0 && errno == ECONNRESET))
            return Lost();
        if (got < 0)
            return -1;
        const bool whole = got == static_cast<ssize_t>(sizeof answer) && onlyRights &&
                           (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) == 0;
        if (whole && answer.Sequence < sequence)
            continue;
        if (!whole || answer.Sequence != sequence)
            return Fail(EPROTO);
        if (answer.Error != 0)
            return received.Fds.empty() && answer.Error > 0 && answer.Error <= INT32_MAX
                       ? Fail(static_cast<int>(answer.Error))
                       : Fail(EPROTO);
        if (received.Fds.size() != 1 || !IsRawIcmpSocket(received.Fds.front()))
            return Fail(EPROTO);
        return received.Take();
    }
}

} // namespace

void StartRawSocketBroker()
{
    Started = true;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        Gone.store(true);
        return;
    }
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0)
        RunRawSocketBroker(ends[1], parent);
    // The broker alone holds its end, so that this one hangs up when it ends.
    close(ends[1]);
    if (child < 0) {
        close(ends[0]);
        Gone.store(true);
        return;
    }
    BrokerFd = ends[0];
}

bool RawSocketBrokerStarted() { return Started; }

bool RawSocketBrokerGone()
{
    if (!Started)
        return false;
    if (Gone.load())
        return true;
    // Without waiting: the other end closed shows as a hang-up.
    pollfd end{BrokerFd, 0, 0};
    if (poll(&end, 1, 0) == 1 && (end.revents & (POLLHUP | POLLERR)) != 0)
        Gone.store(true);
    return Gone.load();
}

int RequestRawSocket(int stopFd)
{
    const std::lock_guard guard(RequestLock);
    if (BrokerFd < 0 || Gone.load())
        return Fail(RawSocketBrokerGoneError);
    const Deadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(RawSocketBrokerAnswerMs);
    const BrokerRequest request{++LastSequence};
    if (!Send(request, stopFd, deadline))
        return -1;
    return Receive(request.Sequence, stopFd, deadline);
}

} // namespace platform::privilege
