#include "platform/process/TerminationSignals.h"

#include <QSocketNotifier>
#include <csignal>
#include <cstdlib>
#include <sys/signalfd.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int TerminationSignalNumbers[] = {SIGTERM, SIGHUP, SIGINT};

// The termination signals that are ours to catch: not those the process was
// started ignoring. A blocked signal is queued even when ignored, so these
// must never be held.
sigset_t Catchable()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : TerminationSignalNumbers) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
            sigaddset(&set, signal);
    }
    return set;
}

// Only this thread takes them from now on, by their default action.
void Release(const sigset_t &set) { pthread_sigmask(SIG_UNBLOCK, &set, nullptr); }

} // namespace

void HoldTerminationSignals()
{
    const sigset_t set = Catchable();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TTerminationSignals::TTerminationSignals(QObject *parent) : QObject(parent)
{
    const sigset_t set = Catchable();
    Fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    // Without a descriptor the signals end the process as they always have.
    if (Fd < 0) {
        Release(set);
        return;
    }
    Notifier = std::make_unique<QSocketNotifier>(Fd, QSocketNotifier::Read);
    connect(Notifier.get(), &QSocketNotifier::activated, this, &TTerminationSignals::Take);
}

TTerminationSignals::~TTerminationSignals()
{
    Notifier.reset();
    if (Fd >= 0)
        close(Fd);
}

int TTerminationSignals::Received() const { return Signal; }

void TTerminationSignals::Take()
{
    signalfd_siginfo info{};
    if (read(Fd, &info, sizeof info) != static_cast<ssize_t>(sizeof info))
        return;
    Notifier->setEnabled(false);
    Signal = static_cast<int>(info.ssi_signo);
    Release(Catchable());
    emit received(Signal);
}

void EndBySignal(int signalNumber)
{
    std::signal(signalNumber, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signalNumber);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signalNumber);
    // Only where the signal's default is not to end a process.
    std::_Exit(128 + signalNumber);
}

} // namespace platform
