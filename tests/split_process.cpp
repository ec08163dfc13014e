// A process split as the programs split first thing in main, for
// tst_rawsocketbroker. The scenario is the first argument; it prints what
// it saw, one "name value" a line:
//   wait: "ready 1", then waits to be ended, for the test to look at its
//     processes;
//   sockets: the echo library's socket, a raw socket the process opens
//     itself, and how many of many requests made at once on many threads
//     brought no raw socket;
//   killed: an echo component built while the broker runs; once the broker
//     is killed, what a request, the echo library and a new component get;
//   stopped: the broker stopped, whether a request waiting for its answer
//     returns at a stop of the sweep, and once the broker runs again, what
//     the next request brings;
//   silent: the broker stopped and nothing stops the sweep: what building
//     an echo component meets, and once the broker runs again (its late
//     answer on the way), what the next request brings.
#include "echo/PqICMP.h"
#include "platform/net/IcmpSocket.h"
#include "platform/net/StopSignal.h"
#include "platform/privilege/PrivilegeSplit.h"
#include "platform/privilege/RawSocketClient.h"
#include "tests/support/ProcessStatus.h"

#include <QDeadlineTimer>
#include <QFile>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Far more than any step here takes, sanitized.
constexpr int StepTimeoutMs = 60000;
constexpr int Threads = 16;
constexpr int RequestsPerThread = 16;

void Print(const char *name, const std::string &value)
{
    std::printf("%s %s\n", name, value.c_str());
    std::fflush(stdout);
}

std::string ErrorName(int error)
{
    const char *name = strerrorname_np(error);
    return name ? name : std::to_string(error);
}

// "raw-icmp-cloexec" for what the broker must hand out, else what it is.
std::string SocketKind(int fd)
{
    if (fd < 0)
        return ErrorName(errno);
    const auto option = [fd](int name) {
        int value = -1;
        socklen_t length = sizeof value;
        getsockopt(fd, SOL_SOCKET, name, &value, &length);
        return value;
    };
    const bool closesOnExec = (fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0;
    if (option(SO_DOMAIN) == AF_INET && option(SO_TYPE) == SOCK_RAW && option(SO_PROTOCOL) == IPPROTO_ICMP &&
        closesOnExec)
        return "raw-icmp-cloexec";
    return "domain " + std::to_string(option(SO_DOMAIN)) + " type " + std::to_string(option(SO_TYPE)) + " protocol " +
           std::to_string(option(SO_PROTOCOL)) + " cloexec " + std::to_string(closesOnExec);
}

std::string Requested()
{
    const int fd = platform::privilege::RequestRawSocket(platform::StopSignalFd());
    const std::string kind = SocketKind(fd);
    if (fd >= 0)
        close(fd);
    return kind;
}

std::string ComponentBuilt()
{
    try {
        TPqICMP component(nullptr);
        return "built";
    } catch (const EICMPError &error) {
        return error.what();
    }
}

pid_t Broker()
{
    const QList<pid_t> children = ChildProcesses(getpid());
    return children.size() == 1 ? children.front() : -1;
}

template <typename Condition>
bool WaitFor(Condition condition)
{
    const QDeadlineTimer deadline(StepTimeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        poll(nullptr, 0, 1);
    }
    return true;
}

bool WaitForEnd(pid_t pid)
{
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    pollfd end{fd, POLLIN, 0};
    const bool ended = fd >= 0 && poll(&end, 1, StepTimeoutMs) == 1;
    if (fd >= 0)
        close(fd);
    return ended;
}

// Whether the thread waits in poll, as /proc shows the system call it is in.
bool WaitsInPoll(pid_t thread)
{
    QFile call(QStringLiteral("/proc/self/task/%1/syscall").arg(thread));
    if (!call.open(QIODevice::ReadOnly))
        return false;
    const QByteArray number = call.readAll().split(' ').value(0).trimmed();
    return number == QByteArray::number(SYS_poll) || number == QByteArray::number(SYS_ppoll);
}

void Sockets()
{
    errno = 0;
    platform::icmp::EchoSocket *echo = platform::icmp::OpenEchoSocket();
    Print("echo-socket", echo ? (echo->Raw ? SocketKind(echo->Fd) : "datagram") : ErrorName(errno));
    if (echo)
        platform::icmp::CloseEchoSocket(echo);
    const int own = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    Print("own-raw-socket", own < 0 ? ErrorName(errno) : "opened");

    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < Threads; ++thread)
        threads.emplace_back([&failures] {
            for (int request = 0; request < RequestsPerThread; ++request)
                failures += Requested() != "raw-icmp-cloexec";
        });
    for (std::thread &thread : threads)
        thread.join();
    Print("concurrent-failures", std::to_string(failures.load()));
}

void Killed()
{
    Print("first-component", ComponentBuilt());
    const pid_t broker = Broker();
    if (broker < 0 || kill(broker, SIGKILL) != 0 || !WaitForEnd(broker)) {
        Print("killed", "0");
        return;
    }
    Print("gone", std::to_string(platform::privilege::RawSocketBrokerGone()));
    Print("request", Requested());
    errno = 0;
    platform::icmp::EchoSocket *echo = platform::icmp::OpenEchoSocket();
    Print("echo-socket", echo ? "opened" : ErrorName(errno));
    Print("second-component", ComponentBuilt());
}

// The broker, once it shows as stopped; -1, said as "stopped 0", if it
// cannot be stopped.
pid_t StoppedBroker()
{
    const pid_t broker = Broker();
    if (broker < 0 || kill(broker, SIGSTOP) != 0 ||
        !WaitFor([broker] { return StatusField(broker, "State").startsWith('T'); })) {
        Print("stopped", "0");
        return -1;
    }
    return broker;
}

void Stopped()
{
    const pid_t broker = StoppedBroker();
    if (broker < 0)
        return;
    std::atomic<pid_t> requester{0};
    std::promise<std::string> answer;
    std::future<std::string> answered = answer.get_future();
    std::thread thread([&] {
        requester = gettid();
        answer.set_value(Requested());
    });
    const bool waiting = WaitFor([&] {
        return answered.wait_for(std::chrono::seconds(0)) == std::future_status::ready ||
               (requester != 0 && WaitsInPoll(requester));
    });
    Print("waiting-in-poll", std::to_string(waiting && requester != 0 && WaitsInPoll(requester)));
    platform::RequestStop();
    if (answered.wait_for(std::chrono::milliseconds(StepTimeoutMs)) != std::future_status::ready) {
        Print("stopped-request", "still waiting");
        // The thread cannot be joined.
        std::_Exit(1);
    }
    thread.join();
    Print("stopped-request", answered.get());
    platform::ClearStop();
    kill(broker, SIGCONT);
    Print("after-continue", Requested());
}

void Silent()
{
    const pid_t broker = StoppedBroker();
    if (broker < 0)
        return;
    Print("silent-component", ComponentBuilt());
    kill(broker, SIGCONT);
    Print("after-continue", Requested());
}

} // namespace

int main(int argc, char *argv[])
{
    if (!platform::privilege::SplitPrivileges())
        return 2;
    const std::string scenario = argc > 1 ? argv[1] : "";
    if (scenario == "wait") {
        Print("ready", "1");
        for (;;)
            pause();
    }
    if (scenario == "sockets")
        Sockets();
    else if (scenario == "killed")
        Killed();
    else if (scenario == "stopped")
        Stopped();
    else if (scenario == "silent")
        Silent();
    else
        return 2;
    return 0;
}
