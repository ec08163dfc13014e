#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <list>
#include <string>
#include <utility>
#include <vector>

class QSocketNotifier;

namespace platform {

// The operator's command line, run by /bin/sh -c once per change with the
// change told in environment variables added to the inherited ones. Only the
// operator's own line reaches the shell: what a run is about travels in the
// variables alone, so no host text is ever read as shell code. A NUL in a
// value, which no environment can hold, is passed as U+FFFD.
//
// Each run starts with no signal blocked and SIGTERM, SIGHUP, SIGINT,
// SIGQUIT and SIGPIPE at their defaults, whatever this process holds or
// ignores, standard input from /dev/null and standard output and error
// inherited, in a process group of its own. Runs go on beside the caller:
// at most maxRunning at once, later ones wait in order, and beyond
// maxWaiting waiting one is refused. A run that ends is reaped from the
// owner's thread's event loop, so none stays a zombie. What goes wrong (a
// run refused or not started, a status other than 0, an end by a signal) is
// said through say, one message at a time; nothing stops the caller.
class TChangeCommand : public QObject {
    Q_OBJECT

public:
    using TVariables = std::vector<std::pair<std::string, std::string>>;

    TChangeCommand(const std::string &command, std::function<void(const std::string &message)> say, int maxRunning = 4,
                   int maxWaiting = 256, QObject *parent = nullptr);
    // Drops the runs still waiting and ends those still running: SIGTERM to
    // each one's process group, at most 200 ms for them to end, then
    // SIGKILL; every one is reaped before it returns.
    ~TChangeCommand() override;

    // Runs the command once with these variables, now or in its turn.
    void Run(const TVariables &variables);

    int Running() const { return static_cast<int>(Children.size()); }
    int Waiting() const { return static_cast<int>(Queue.size()); }

private:
    struct TChild {
        pid_t Pid = -1;
        int PidFd = -1;
        QSocketNotifier *Notifier = nullptr;
    };

    void Start(const TVariables &variables);
    void Reap(std::list<TChild>::iterator child);
    void SayEnding(int status);

    std::string Command;
    std::function<void(const std::string &)> Say;
    int MaxRunning;
    int MaxWaiting;
    std::list<TChild> Children;
    std::deque<TVariables> Queue;
};

} // namespace platform
