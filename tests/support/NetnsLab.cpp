/*
 * Builds a lab of network namespaces, named after the test's pid, in which a client reaches three
 * hosts and an unreachable subnet through a router, and runs commands or code inside the client.
 * Every change goes through the ip, nft and sysctl programs, started by Run, which reports failure
 * as text and success as an empty string. Build makes the namespaces, veth links, addresses,
 * routes and settings, and adds each namespace to Own as soon as it exists. On any failure Build
 * calls Remove, which the destructor also runs. EnterClient and LeaveClient must be paired on one
 * thread, while RunInClient does its work on a thread of its own.
 */
#include "tests/support/NetnsLab.h"

#include "platform/net/IcmpSocket.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Build scans this directory for namespaces left behind by earlier runs.
const QString NetnsDirectory = QStringLiteral("/run/netns");
// Files that ip netns exec mounts over /etc for a namespace of this name.
const QString EtcNetnsDirectory = QStringLiteral("/etc/netns");
const QString Prefix = QStringLiteral("quorvel-");

const QString Client = QStringLiteral("client");
const QString Router = QStringLiteral("router");

// Hosts behind the router, each on 198.18.<subnet>.0/24: the router is .1,
// the host .2 and on.
struct Host {
    QString Role;
    int Subnet;
};
const QString Muted = QStringLiteral("muted");
const QString Alternating = QStringLiteral("alternating");
const Host Hosts[] = {{QStringLiteral("answering"), 1}, {Muted, 2}, {Alternating, 3}};
constexpr int UnreachableSubnet = 4;

// For pid 4242 and the role client this gives quorvel-4242-client, so test processes with
// different pids use different names.
QString Name(const QString &role) { return Prefix + QString::number(getpid()) + '-' + role; }

QString Address(int subnet, int host, bool withPrefix = false)
{
    return QStringLiteral("198.18.%1.%2").arg(subnet).arg(host) + (withPrefix ? QStringLiteral("/24") : QString());
}

// iproute2 and friends live in sbin, which a test's PATH may lack.
QString Tool(const QString &name)
{
    QString found = QStandardPaths::findExecutable(name);
    // The listed directories are searched only when PATH finds nothing; an empty result tells
    // Unavailable that the tool is missing.
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
    return found;
}

// Not QProcess: it starts children with a clone that shares our memory, and
// ThreadSanitizer, seeing that clone, refuses every thread started after it.
QString Run(const QStringList &command)
{
    const QString shown = command.join(' ');
    std::vector<QByteArray> arguments;
    for (const QString &argument : command)
        arguments.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int output[2];
    // O_CLOEXEC keeps the read end out of the child. The dup2 copies onto stdout and stderr lose
    // that flag, so both streams of the child go into this one pipe.
    if (pipe2(output, O_CLOEXEC) != 0)
        return shown + ": " + std::strerror(errno);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    pid_t child = 0;
    // posix_spawn does not search PATH, so the first word must be a path such as Tool returns.
    const int spawned = posix_spawn(&child, argv.front(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its own write end, or read would never see end of file while this copy
    // stayed open.
    close(output[1]);
    if (spawned != 0) {
        close(output[0]);
        return shown + ": " + std::strerror(spawned);
    }

    QByteArray said;
    char chunk[4096];
    // Reading goes on until end of file and is retried after EINTR; any other error stops it,
    // keeping what was already read.
    for (;;) {
        const ssize_t got = read(output[0], chunk, sizeof chunk);
        if (got > 0)
            said.append(chunk, got);
        else if (got == 0 || errno != EINTR)
            break;
    }
    close(output[0]);

    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return shown + ": " + std::strerror(errno);
    // A nonzero exit or a signal returns the command, how it ended, the exit status or signal
    // number, and the tool's trimmed output.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("%1: %2 %3: %4")
            .arg(shown, WIFEXITED(status) ? QStringLiteral("exit") : QStringLiteral("signal"))
            .arg(WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status))
            .arg(QString::fromLocal8Bit(said).trimmed());
    return {};
}

QString Ip(const QStringList &arguments) { return Run(QStringList{Tool("ip")} + arguments); }

// Many ip commands for one namespace in a single process.
QString IpBatch(const QString &role, const QStringList &commands)
{
    // The file stays open until the function returns, so ip can read it by name. The flush puts
    // the commands on disk before ip starts.
    QTemporaryFile file;
    if (!file.open() || file.write((commands.join('\n') + '\n').toLocal8Bit()) < 0 || !file.flush())
        return "cannot write the ip commands: " + file.errorString();
    // With -n, ip runs every command of the batch inside the named namespace.
    return Ip({"-n", Name(role), "-batch", file.fileName()});
}

QString InNamespace(const QString &role, const QStringList &command)
{
    return Run(QStringList{Tool("ip"), "netns", "exec", Name(role)} + command);
}

QString Sysctl(const QString &role, const QStringList &settings)
{
    return InNamespace(role, QStringList{Tool("sysctl"), "-q", "-w"} + settings);
}

QString DeleteNamespace(const QString &name) { return Ip({"netns", "delete", name}); }

// A namespace that outlives its test shows up here, not as a failure.
void Discard(const QString &name)
{
    if (const QString failure = DeleteNamespace(name); !failure.isEmpty())
        qWarning("%s", qPrintable(failure));
    // This also removes the resolv.conf that StartSilentNameServer may have written for this
    // namespace.
    QDir(EtcNetnsDirectory + '/' + name).removeRecursively();
}

QString CannotEnter(const QString &path, int error)
{
    return QStringLiteral("cannot enter %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
}

// Moves the calling thread into the network namespace a file stands for.
QString EnterNamespaceOf(const QString &path)
{
    const int fd = open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    const bool entered = fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
    // errno is saved before close can change it; it holds the error of open or of setns, whichever
    // failed.
    const int error = errno;
    if (fd >= 0)
        close(fd);
    return entered ? QString() : CannotEnter(path, error);
}

int SocketsListed(const QString &table)
{
    // thread-self shows the socket tables of the calling thread's network namespace, which
    // EnterClient may have switched.
    QFile file("/proc/thread-self/net/" + table);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    // An empty table trims to a single header line and so counts 0; an unreadable file gives -1.
    return static_cast<int>(lines.size()) - 1; // the first line names the columns
}

} // namespace

NetnsLab::~NetnsLab() { Remove(); }

// Returns why no lab can be built, or empty text when one can. The check requires root and the
// three tools, then adds and deletes a probe namespace.
QString NetnsLab::Unavailable()
{
    if (geteuid() != 0)
        return QStringLiteral("network namespaces need root");
    for (const char *tool : {"ip", "nft", "sysctl"})
        if (Tool(tool).isEmpty())
            return QStringLiteral("%1 is not installed").arg(tool);
    const QString probe = Name("probe");
    if (const QString failure = Ip({"netns", "add", probe}); !failure.isEmpty())
        return "no network namespace can be made here: " + failure;
    // A failure to delete the probe is also the answer.
    return DeleteNamespace(probe);
}

QString NetnsLab::Build(int addresses)
{
    // Addresses is the number of addresses per host and of unreachable sources; RestartAlternation
    // reads it later.
    Addresses = addresses;
    // A test that crashed leaves its namespaces behind; the pid tells whose.
    static const QRegularExpression ours("^" + QRegularExpression::escape(Prefix) + "(\\d+)-");
    for (const QString &name : QDir(NetnsDirectory).entryList(QDir::Files | QDir::System)) {
        const auto match = ours.match(name);
        if (!match.hasMatch())
            continue;
        const QString pid = match.captured(1);
        // Leftovers from this pid, or from a pid with no /proc entry, are deleted; those of live
        // processes stay.
        if (pid == QString::number(getpid()) || !QFileInfo::exists("/proc/" + pid))
            Discard(name);
    }

    QString failure;
    // Each step runs only while every earlier one succeeded.
    const auto ip = [&failure](const QStringList &arguments) {
        if (failure.isEmpty())
            failure = Ip(arguments);
    };
    const auto ipBatch = [&failure](const QString &role, const QStringList &commands) {
        if (failure.isEmpty())
            failure = IpBatch(role, commands);
    };
    const auto sysctl = [&failure](const QString &role, const QStringList &settings) {
        if (failure.isEmpty())
            failure = Sysctl(role, settings);
    };

    QStringList roles{Client, Router};
    for (const Host &host : Hosts)
        roles << host.Role;
    // A name enters Own only after its add succeeded, so Remove deletes only namespaces this lab
    // made.
    for (const QString &role : std::as_const(roles)) {
        ip({"netns", "add", Name(role)});
        if (!failure.isEmpty())
            break;
        Own << Name(role);
        ip({"-n", Name(role), "link", "set", "lo", "up"});
    }

    // The veth pair is made from the client, and its peer r0 is created directly inside the router
    // namespace.
    ip({"-n", Name(Client), "link", "add", "c0", "type", "veth", "peer", "name", "r0", "netns", Name(Router)});
    ip({"-n", Name(Client), "address", "add", Address(0, 2, true), "dev", "c0"});
    ip({"-n", Name(Client), "link", "set", "c0", "up"});
    ip({"-n", Name(Client), "route", "add", "default", "via", Address(0, 1)});
    // The router answers an unreachable route at most five times at once
    // per source, then once a second (route/error_burst and error_cost, which
    // no namespace has its own of): each unreachable address is reached from
    // a source of its own, .3 and on.
    QStringList unreachableRoutes;
    for (int i = 0; i < Addresses; ++i)
        unreachableRoutes << QStringLiteral("address add %1 dev c0").arg(Address(0, 3 + i, true))
                          << QStringLiteral("route add %1/32 via %2 src %3")
                                 .arg(Address(UnreachableSubnet, 2 + i), Address(0, 1), Address(0, 3 + i));
    ipBatch(Client, unreachableRoutes);
    ip({"-n", Name(Router), "address", "add", Address(0, 1, true), "dev", "r0"});
    ip({"-n", Name(Router), "link", "set", "r0", "up"});
    for (const Host &host : Hosts) {
        const QString side = "r" + QString::number(host.Subnet);
        ip({"-n", Name(Router), "link", "add", side, "type", "veth", "peer", "name", "h0", "netns", Name(host.Role)});
        ip({"-n", Name(Router), "address", "add", Address(host.Subnet, 1, true), "dev", side});
        ip({"-n", Name(Router), "link", "set", side, "up"});
        QStringList hostAddresses;
        for (int i = 0; i < Addresses; ++i)
            hostAddresses << QStringLiteral("address add %1 dev h0").arg(Address(host.Subnet, 2 + i, true));
        ipBatch(host.Role, hostAddresses);
        ip({"-n", Name(host.Role), "link", "set", "h0", "up"});
        ip({"-n", Name(host.Role), "route", "add", "default", "via", Address(host.Subnet, 1)});
    }
    ip({"-n", Name(Router), "route", "add", "unreachable", Address(UnreachableSubnet, 0, true)});
    // The error types in icmp_ratemask are metered per destination
    // (icmp_ratelimit) and for the whole namespace (icmp_msgs_per_sec,
    // icmp_msgs_burst); with an empty mask the router sends every error.
    sysctl(Router, {"net.ipv4.ip_forward=1", "net.ipv4.icmp_ratemask=0"});
    // The muted host ignores every echo request, so its addresses never answer.
    sysctl(Muted, {"net.ipv4.icmp_echo_ignore_all=1"});
    if (failure.isEmpty())
        failure = RestartAlternation();
    // A partly built lab is torn down at once, so a failed Build leaves no namespaces of its own.
    if (!failure.isEmpty())
        Remove();
    return failure;
}

bool NetnsLab::BuildForTest(int addresses)
{
    // Returns false when the test was skipped or the build failed; qVerify records the build's
    // failure text.
    if (const QString why = Unavailable(); !why.isEmpty()) {
        QTest::qSkip(qPrintable(why), __FILE__, __LINE__);
        return false;
    }
    const QString failure = Build(addresses);
    return QTest::qVerify(failure.isEmpty(), "the lab was built", qPrintable(failure), __FILE__, __LINE__);
}

void NetnsLab::Remove()
{
    // The calling thread goes back to its own namespace first, before the client namespace is
    // deleted. Since Own is cleared and both descriptors are reset to -1, a second Remove does
    // nothing more.
    if (const QString failure = LeaveClient(); !failure.isEmpty())
        qWarning("%s", qPrintable(failure));
    if (NameServer >= 0) {
        close(NameServer);
        NameServer = -1;
    }
    for (const QString &name : std::as_const(Own))
        Discard(name);
    Own.clear();
}

QString NetnsLab::HostAddress(const QString &first, int index)
{
    QStringList octets = first.split('.');
    octets.last() = QString::number(octets.last().toInt() + index);
    return octets.join('.');
}

QString NetnsLab::SelectSocketKind(SocketKind kind)
{
    // As root: an empty group range refuses datagram sockets, so the raw one opens.
    // Raw sockets still open once ping sockets are allowed, so the process
    // must try the datagram one first again.
    if (kind == SocketKind::Datagram)
        platform::icmp::ForgetWorkingSocketKind();
    // The range 0 to 2147483647 lets every group id open datagram ICMP sockets.
    return Sysctl(
        Client, {kind == SocketKind::Raw ? "net.ipv4.ping_group_range=1 0" : "net.ipv4.ping_group_range=0 2147483647"});
}

QString NetnsLab::RestartAlternation()
{
    // One nft command line is one transaction. Each address has a rule, and
    // so a count, of its own; loading them afresh starts every count again
    // at zero, a drop.
    QString rules = QStringLiteral("flush ruleset; add table ip quorvel; "
                                   "add chain ip quorvel input { type filter hook input priority 0; }");
    // Each rule covers one address, counting from AlternatingHost in its last octet, one rule per
    // Addresses.
    for (int i = 0; i < Addresses; ++i)
        rules += QStringLiteral("; add rule ip quorvel input ip daddr %1 icmp type echo-request "
                                "numgen inc mod 2 == 0 drop")
                     .arg(HostAddress(AlternatingHost, i));
    // The whole rule text is passed to nft as a single argument, so it runs as one command line.
    return InNamespace(Alternating, {Tool("nft"), rules});
}

// The steps run in order and each runs only if the earlier ones succeeded: the checks, a lab with
// Build's default address count, raw sockets for the client, and then the name server.
QString NetnsLab::BuildWithSilentNameServer()
{
    QString failure = Unavailable();
    if (failure.isEmpty())
        failure = Build();
    if (failure.isEmpty())
        failure = SelectSocketKind(SocketKind::Raw);
    return failure.isEmpty() ? StartSilentNameServer() : failure;
}

QString NetnsLab::StartSilentNameServer()
{
    const QString directory = EtcNetnsDirectory + '/' + Name(Client);
    QFile configuration(directory + "/resolv.conf");
    if (!QDir().mkpath(directory) || !configuration.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        configuration.write("nameserver 127.0.0.1\noptions timeout:30 attempts:2\n") < 0 || !configuration.flush())
        return "cannot write " + configuration.fileName() + ": " + configuration.errorString();
    QString failure;
    // The socket is made on a thread inside the client, so it belongs to the client namespace even
    // after that thread ends. Nothing here sends on it; only WaitForNameQuery reads from it.
    const QString entered = RunInClient([this, &failure] {
        NameServer = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(53);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (NameServer < 0 || bind(NameServer, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
            failure = "no name server on 127.0.0.1:53 in the client: " + QString::fromLocal8Bit(std::strerror(errno));
    });
    // A failure to enter the client takes precedence over a socket failure.
    return entered.isEmpty() ? failure : entered;
}

// Returns true only when a query arrives within the timeout. recv consumes that query, so the next
// call waits for a new one.
bool NetnsLab::WaitForNameQuery(int timeoutMs)
{
    pollfd query{NameServer, POLLIN, 0};
    if (NameServer < 0 || poll(&query, 1, timeoutMs) != 1)
        return false;
    char datagram[512];
    return recv(NameServer, datagram, sizeof datagram, 0) >= 0;
}

// Builds the command line without running it; the caller starts it.
QStringList NetnsLab::InClient(const QStringList &command) const
{
    return QStringList{Tool("ip"), "netns", "exec", Name(Client)} + command;
}

// The worker is joined before return, so work and failure, captured by reference, stay valid. The
// caller's thread keeps its own namespace.
QString NetnsLab::RunInClient(const std::function<void()> &work) const
{
    QString failure;
    std::thread worker([&] {
        failure = EnterNamespaceOf(NetnsDirectory + '/' + Name(Client));
        if (failure.isEmpty())
            work();
    });
    worker.join();
    return failure;
}

QString NetnsLab::EnterClient()
{
    const QString home = QStringLiteral("/proc/thread-self/ns/net");
    // The home namespace is opened only once, so a second EnterClient cannot replace it with the
    // client's.
    if (HomeNamespace < 0)
        HomeNamespace = open(home.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (HomeNamespace < 0)
        return QStringLiteral("cannot keep %1: %2").arg(home, QString::fromLocal8Bit(std::strerror(errno)));
    return EnterNamespaceOf(NetnsDirectory + '/' + Name(Client));
}

// setns changes only the calling thread, so this must run on the thread that called EnterClient.
QString NetnsLab::LeaveClient()
{
    if (HomeNamespace < 0)
        return {};
    const bool back = setns(HomeNamespace, CLONE_NEWNET) == 0;
    const int error = errno;
    close(HomeNamespace);
    HomeNamespace = -1;
    return back ? QString() : CannotEnter(QStringLiteral("this thread's own network namespace"), error);
}

// The icmp table lists datagram ICMP sockets and the raw table lists raw ones, both in the calling
// thread's namespace. A kind is returned only when that kind is present and the other is absent;
// both kinds, neither kind, or an unreadable table give nullopt.
std::optional<NetnsLab::SocketKind> NetnsLab::OpenEchoSocketKind()
{
    const int datagram = SocketsListed("icmp");
    const int raw = SocketsListed("raw");
    if (raw > 0 && datagram == 0)
        return SocketKind::Raw;
    if (datagram > 0 && raw == 0)
        return SocketKind::Datagram;
    return std::nullopt;
}
