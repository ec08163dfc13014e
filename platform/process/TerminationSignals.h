#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace platform {

// SIGTERM (the desktop session ends, kill), SIGHUP (the terminal goes) and
// SIGINT (Ctrl+C): the signals that ask a program to end.

// Holds them in the calling thread, and in every thread it starts from then
// on, so that one that comes before a TTerminationSignals exists waits for it
// instead of ending the process. Call it first thing in main, before any
// thread starts. A signal the process was started ignoring (nohup) stays
// ignored.
void HoldTerminationSignals();

// Hands the held signals to this thread's event loop: received comes once,
// for the first. From then on they are held no longer, so that a second one
// ends the process at once, as if none had ever been caught.
class TTerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TTerminationSignals(QObject *parent = nullptr);
    ~TTerminationSignals() override;

    // The signal received, or 0.
    int Received() const;

signals:
    void received(int signalNumber);

private:
    void Take();

    int Fd = -1;
    std::unique_ptr<QSocketNotifier> Notifier;
    int Signal = 0;
};

// Ends the process by a signal's default action, so that whoever started it
// sees that it ended by that signal.
[[noreturn]] void EndBySignal(int signalNumber);

} // namespace platform
