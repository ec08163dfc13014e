#include "platform/process/ChangeCommand.h"

#include "platform/process/SpawnAttributes.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string_view>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int EndingTimeMs = 200;

std::string WithoutNul(const std::string &value)
{
    std::string text;
    for (const char c : value)
        text += c == '\0' ? std::string_view("\xEF\xBF\xBD") : std::string_view(&c, 1);
    return text;
}

// The inherited environment, with the variables given in place of any of
// theirs that it holds.
std::vector<std::string> EnvironmentWith(const TChangeCommand::TVariables &variables)
{
    std::vector<std::string> environment;
    for (char **entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        const bool replaced = std::any_of(variables.begin(), variables.end(), [text](const auto &variable) {
            return text.starts_with(variable.first) && text.substr(variable.first.size()).starts_with('=');
        });
        if (!replaced)
            environment.emplace_back(text);
    }
    for (const auto &[name, value] : variables)
        environment.push_back(name + '=' + WithoutNul(value));
    return environment;
}

std::vector<char *> Pointers(std::vector<std::string> &texts)
{
    std::vector<char *> pointers;
    for (std::string &text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The run's process group, or the run alone where it has none of its own.
void Signal(pid_t pid, int signal)
{
    if (::kill(-pid, signal) != 0)
        ::kill(pid, signal);
}

// A run's wait status once it has ended, nothing while it runs, -1 where it
// cannot be waited for (someone else reaped it).
std::optional<int> Ended(pid_t pid, int options)
{
    int status = 0;
    pid_t done = 0;
    while ((done = ::waitpid(pid, &status, options)) < 0 && errno == EINTR) {
    }
    if (done == 0)
        return std::nullopt;
    return done == pid ? status : -1;
}

} // namespace

TChangeCommand::TChangeCommand(const std::string &command, std::function<void(const std::string &message)> say,
                               int maxRunning, int maxWaiting, QObject *parent)
    : QObject(parent),
      Command(command),
      Say(std::move(say)),
      MaxRunning(std::max(1, maxRunning)),
      MaxWaiting(std::max(0, maxWaiting))
{
}

TChangeCommand::~TChangeCommand()
{
    if (!Queue.empty())
        Say("終了するため、実行を待っていたコマンド " + Command + " の " + std::to_string(Queue.size()) +
            " 回分を取りやめました。");
    for (TChild &child : Children) {
        delete child.Notifier;
        Signal(child.Pid, SIGTERM);
    }
    const QDeadlineTimer deadline(EndingTimeMs);
    while (!Children.empty()) {
        std::erase_if(Children, [](const TChild &child) {
            if (!Ended(child.Pid, WNOHANG))
                return false;
            ::close(child.PidFd);
            return true;
        });
        std::vector<pollfd> ends;
        for (const TChild &child : Children)
            ends.push_back({child.PidFd, POLLIN, 0});
        if (ends.empty() || deadline.hasExpired())
            break;
        ::poll(ends.data(), ends.size(), static_cast<int>(deadline.remainingTime()));
    }
    for (const TChild &child : Children) {
        Signal(child.Pid, SIGKILL);
        Ended(child.Pid, 0);
        ::close(child.PidFd);
    }
}

void TChangeCommand::Run(const TVariables &variables)
{
    if (Running() < MaxRunning)
        Start(variables);
    else if (Waiting() < MaxWaiting)
        Queue.push_back(variables);
    else
        Say("コマンド " + Command + " は " + std::to_string(Running()) + " 回分が実行中で " +
            std::to_string(Waiting()) + " 回分が待っているため、1 回分を取りやめました。");
}

void TChangeCommand::Start(const TVariables &variables)
{
    std::vector<std::string> arguments{"sh", "-c", Command};
    std::vector<std::string> environment = EnvironmentWith(variables);
    std::vector<char *> argv = Pointers(arguments);
    std::vector<char *> envp = Pointers(environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // At their defaults what a shell and its commands expect so: the
    // termination signals this process holds, and those a terminal or a
    // pipe sends. A group of its own, so that ending a run reaches what its
    // shell started.
    const TSpawnAttributes attributes({SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE}, true);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, "/bin/sh", &actions, attributes.Get(), argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        Say("コマンド " + Command + " を起動できません: " + std::string(std::strerror(spawned)) + "。");
        return;
    }
    // Through syscall: glibc 2.36 declares pidfd_open without C linkage.
    const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidFd < 0) {
        // Nothing to watch it by (no descriptor left): only waiting here
        // keeps it from staying a zombie.
        SayEnding(Ended(pid, 0).value_or(-1));
        return;
    }
    auto *notifier = new QSocketNotifier(pidFd, QSocketNotifier::Read, this);
    Children.push_back({pid, pidFd, notifier});
    connect(notifier, &QSocketNotifier::activated, this, [this, pid] {
        const auto child =
            std::find_if(Children.begin(), Children.end(), [pid](const TChild &c) { return c.Pid == pid; });
        if (child != Children.end())
            Reap(child);
    });
}

void TChangeCommand::Reap(std::list<TChild>::iterator child)
{
    const std::optional<int> status = Ended(child->Pid, WNOHANG);
    if (!status)
        return;
    child->Notifier->setEnabled(false);
    child->Notifier->deleteLater();
    ::close(child->PidFd);
    Children.erase(child);
    SayEnding(*status);
    while (Running() < MaxRunning && !Queue.empty()) {
        const TVariables next = std::move(Queue.front());
        Queue.pop_front();
        Start(next);
    }
}

void TChangeCommand::SayEnding(int status)
{
    if (status == -1)
        Say("コマンド " + Command + " の終わりを待てません。");
    else if (WIFSIGNALED(status))
        Say("コマンド " + Command + " はシグナル " + std::to_string(WTERMSIG(status)) + " で終わりました。");
    else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        Say("コマンド " + Command + " は終了状態 " + std::to_string(WEXITSTATUS(status)) + " で終わりました。");
}

} // namespace platform
