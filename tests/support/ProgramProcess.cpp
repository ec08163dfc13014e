/*
 * Spawns a test's program with posix_spawnp, with standard input from /dev/null and its output
 * going to files in a temporary directory or, when held, to a one-page pipe. A pidfd is kept to
 * wait for the end. The status is reaped once and cached, so WaitForEnd, Ending and the destructor
 * agree on whether the program still runs. Signal masks are read from /proc. Start comes first,
 * because the waits assume a started process.
 */
#include "tests/support/ProgramProcess.h"

#include "platform/process/SpawnAttributes.h"
#include "tests/support/ProcessStatus.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

QString Failed(const QString &what, int error) { return what + ": " + QString::fromLocal8Bit(std::strerror(error)); }

// Builds pointers into each QByteArray, ended by nullptr as argv and envp need; they stay valid
// only while texts lives unchanged.
std::vector<char *> Pointers(std::vector<QByteArray> &texts)
{
    std::vector<char *> pointers;
    for (QByteArray &text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

QProcessEnvironment ProgramEnvironment(const QString &runtimeDirectory)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(name);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_RUNTIME_DIR", runtimeDirectory);
    // ThreadSanitizer holds a process at its exit for a second while any
    // other thread runs, as a name lookup given up does: a pause of the
    // sanitizer's own, which the timings here are not about.
    if (environment.contains("TSAN_OPTIONS"))
        environment.insert("TSAN_OPTIONS", environment.value("TSAN_OPTIONS") + ":atexit_sleep_ms=0");
    return environment;
}

ProgramProcess::~ProgramProcess()
{
    if (Pid > 0 && WaitStatus == -1) {
        kill(Pid, SIGKILL);
        waitpid(Pid, nullptr, 0);
    }
    if (PidFd >= 0)
        close(PidFd);
    if (OutputFd >= 0)
        close(OutputFd);
}

QString ProgramProcess::Start(const QStringList &command, const QString &directory,
                              const QProcessEnvironment &environment)
{
    // Output holds the out and err files, and its creation may have failed.
    if (!Output.isValid())
        return QStringLiteral("no directory for the program's output");
    std::vector<QByteArray> arguments;
    for (const QString &argument : command)
        arguments.push_back(argument.toLocal8Bit());
    std::vector<QByteArray> variables;
    for (const QString &variable : environment.toStringList())
        variables.push_back(variable.toLocal8Bit());
    std::vector<char *> argv = Pointers(arguments);
    std::vector<char *> envp = Pointers(variables);

    int held[2] = {-1, -1};
    if (HeldOutput) {
        // O_CLOEXEC keeps both ends out of other children; the dup2 done in the spawn gives this
        // child a standard output without the flag.
        if (pipe2(held, O_CLOEXEC) != 0)
            return Failed(QStringLiteral("pipe2"), errno);
        OutputFd = held[0];
        // The least a pipe holds.
        if (fcntl(OutputFd, F_SETPIPE_SZ, 1) < 0) {
            // On this failure held[0] stays in OutputFd, and the destructor closes it.
            close(held[1]);
            return Failed(QStringLiteral("a pipe of one page"), errno);
        }
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file actions run in the child, in this order, before exec.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (HeldOutput)
        posix_spawn_file_actions_adddup2(&actions, held[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, QFile::encodeName(Output.filePath("out")).constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, QFile::encodeName(Output.filePath("err")).constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, QFile::encodeName(directory).constData());
    const platform::TSpawnAttributes attributes({SIGTERM, SIGHUP, SIGINT}, false);
    // posix_spawnp searches PATH for argv[0] and returns an error number instead of setting errno.
    const int spawned = posix_spawnp(&Pid, argv.front(), &actions, attributes.Get(), argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end is closed so that the read end sees end of file once the child's copy
    // closes.
    if (HeldOutput)
        close(held[1]);
    if (spawned != 0) {
        // Pid is reset so that the destructor kills nothing.
        Pid = -1;
        return Failed(command.join(' '), spawned);
    }
    // Through syscall: glibc 2.36 declares pidfd_open without C linkage.
    PidFd = static_cast<int>(syscall(SYS_pidfd_open, Pid, 0));
    // The pidfd turns readable when the process ends, and WaitForEnd polls it. If it fails, Start
    // reports failure although the program runs, and the destructor still kills and reaps it.
    return PidFd < 0 ? Failed(QStringLiteral("pidfd_open"), errno) : QString();
}

QList<int> ProgramProcess::Mask(const char *field) const
{
    const std::optional<quint64> bits = StatusBits(Pid, field);
    QList<int> numbers;
    // Bit n-1 stands for signal n, so SigBlk 0000000000004002 sets bits 1 and 14, giving signals 2
    // and 15; no bits, as for an ended process, give an empty list.
    for (int signal = 1; bits && signal <= 64; ++signal)
        if (*bits & (1ull << (signal - 1)))
            numbers << signal;
    return numbers;
}

bool ProgramProcess::WaitForMask(const QList<int> &numbers, bool blocked, int timeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            const QList<int> held = Mask("SigBlk");
            // Every number must match, so an empty list matches at once. An ended process reads as
            // blocking none, so waiting for unblocked succeeds then.
            for (const int signal : numbers)
                if (held.contains(signal) != blocked)
                    return false;
            return true;
        },
        timeoutMs);
}

bool ProgramProcess::WaitUntilBlocked(const QList<int> &numbers, int timeoutMs)
{
    return WaitForMask(numbers, true, timeoutMs);
}

bool ProgramProcess::WaitUntilUnblocked(const QList<int> &numbers, int timeoutMs)
{
    return WaitForMask(numbers, false, timeoutMs);
}

bool ProgramProcess::WaitForOutput(int timeoutMs)
{
    pollfd output{OutputFd, POLLIN, 0};
    int ready = 0;
    // A retry after EINTR waits for the whole timeout again.
    while ((ready = poll(&output, 1, timeoutMs)) < 0 && errno == EINTR) {
    }
    return ready > 0;
}

QByteArray ProgramProcess::ReadOutputToEnd(int timeoutMs, bool &ended)
{
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray received;
    ended = false;
    // Each wait gets only the time left; when it runs out, ended stays false and what came so far
    // is returned.
    while (!deadline.hasExpired() && WaitForOutput(static_cast<int>(deadline.remainingTime()))) {
        char chunk[4096];
        const ssize_t got = ::read(OutputFd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        // A read of 0 means every write end is closed, the end of the program's output; an error
        // also stops the loop, with ended false.
        if (got <= 0) {
            ended = got == 0;
            break;
        }
        received.append(chunk, got);
    }
    return received;
}

bool ProgramProcess::Send(int signal) const { return Pid > 0 && kill(Pid, signal) == 0; }

bool ProgramProcess::WaitForEnd(int timeoutMs)
{
    // Once reaped, the cached status answers without touching a pid that may have been reused.
    if (WaitStatus != -1)
        return true;
    pollfd end{PidFd, POLLIN, 0};
    int ready = 0;
    while ((ready = poll(&end, 1, timeoutMs)) < 0 && errno == EINTR) {
    }
    if (ready <= 0)
        return false;
    int status = 0;
    // The pidfd has shown the end, so this waitpid does not block.
    if (waitpid(Pid, &status, 0) != Pid)
        return false;
    WaitStatus = status;
    return true;
}

QString ProgramProcess::Ending() const
{
    if (WaitStatus == -1)
        return QStringLiteral("still running");
    if (WIFSIGNALED(WaitStatus))
        return QStringLiteral("ended by signal %1").arg(WTERMSIG(WaitStatus));
    // WIFSIGNALED was false, so the program exited normally.
    return QStringLiteral("exit status %1").arg(WEXITSTATUS(WaitStatus));
}

QString ProgramProcess::Account() const { return Ending() + "; its standard error:\n" + QString::fromLocal8Bit(Err()); }

QByteArray ProgramProcess::OutputFile(const char *name) const
{
    QFile file(Output.filePath(QString::fromLatin1(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
