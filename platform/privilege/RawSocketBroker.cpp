#include "platform/privilege/RawSocketBroker.h"

#include "platform/privilege/BrokerProtocol.h"
#include "platform/privilege/Capabilities.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::privilege {

namespace {

constexpr cap_value_t NetRawOnly[] = {CAP_NET_RAW};
constexpr int SocketFd = 3;

// A terminal's Ctrl+C or hang-up goes to the whole process group: the main
// process saves and ends, and the broker follows it when it goes.
bool IgnoreTerminalSignals()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        if (sigaction(signal, &ignore, nullptr) != 0)
            return false;
    sigset_t none;
    sigemptyset(&none);
    return sigprocmask(SIG_SETMASK, &none, nullptr) == 0;
}

// Standard input, output and error on /dev/null and the socket at SocketFd;
// every other descriptor closed, so that a reader of the parent's output
// pipe, or anything else waiting for an end, never waits for the broker.
bool KeepOnlySocket(int socket)
{
    if (socket != SocketFd && dup2(socket, SocketFd) != SocketFd)
        return false;
    const int null = open("/dev/null", O_RDWR);
    if (null < 0)
        return false;
    for (int standard = STDIN_FILENO; standard <= STDERR_FILENO; ++standard)
        if (dup2(null, standard) != standard)
            return false;
    return close_range(SocketFd + 1, ~0u, 0) == 0;
}

bool Answer(int socket, uint64_t sequence)
{
    const int fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    BrokerAnswer answer{sequence, fd < 0 ? errno : 0};
    iovec data{&answer, sizeof answer};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof fd)] = {};
    if (fd >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr *rights = CMSG_FIRSTHDR(&message);
        rights->cmsg_level = SOL_SOCKET;
        rights->cmsg_type = SCM_RIGHTS;
        rights->cmsg_len = CMSG_LEN(sizeof fd);
        std::memcpy(CMSG_DATA(rights), &fd, sizeof fd);
    }
    ssize_t sent = 0;
    while ((sent = sendmsg(socket, &message, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
    if (fd >= 0)
        close(fd);
    return sent == static_cast<ssize_t>(sizeof answer);
}

[[noreturn]] void Serve(int socket)
{
    for (;;) {
        // One byte more than a request, so that a longer message shows.
        unsigned char received[sizeof(BrokerRequest) + 1];
        const ssize_t got = recv(socket, received, sizeof received, 0);
        if (got == 0)
            _exit(0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != static_cast<ssize_t>(sizeof(BrokerRequest)))
            _exit(1);
        BrokerRequest request;
        std::memcpy(&request, received, sizeof request);
        // The main process has gone.
        if (!Answer(socket, request.Sequence))
            _exit(0);
    }
}

} // namespace

// _exit throughout: the parent's exit handlers are not the broker's to run.
void RunRawSocketBroker(int socket, pid_t parent)
{
    if (!IgnoreTerminalSignals() || !KeepOnlySocket(socket) || !KeepOnlyCapabilities(NetRawOnly) ||
        prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        _exit(1);
    // A parent that died before the death signal was set sends none.
    if (getppid() != parent)
        _exit(0);
    Serve(SocketFd);
}

} // namespace platform::privilege
