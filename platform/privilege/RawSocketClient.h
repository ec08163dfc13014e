#pragma once

#include <cerrno>

// The main process's side of the raw-socket broker: the process that keeps
// CAP_NET_RAW, so that the one running Qt never holds it.
namespace platform::privilege {

// The errno of a request once the broker has ended, or never started: no
// raw socket comes until the program is started again.
inline constexpr int RawSocketBrokerGoneError = ECHILD;
// The errno of a request the broker left unanswered for
// RawSocketBrokerAnswerMs: a broker that is stopped (SIGSTOP, a debugger)
// must not hold the caller, which may be the window's thread, for ever. It
// answers within microseconds when it runs; a late answer is dropped.
inline constexpr int RawSocketBrokerSilentError = ETIMEDOUT;
inline constexpr int RawSocketBrokerAnswerMs = 5000;

// Forks the broker (RawSocketBroker.h) and keeps this end of a socket to it.
// Only while the process has no other thread; a failure leaves the broker
// gone.
void StartRawSocketBroker();
bool RawSocketBrokerStarted();
// Started, and ended since.
bool RawSocketBrokerGone();

// A raw ICMP socket from the broker, close-on-exec; or -1 with errno: the
// broker's own errno from socket(), RawSocketBrokerGoneError,
// RawSocketBrokerSilentError, EPROTO for an answer not as agreed, or
// ECANCELED when stopFd became readable first.
// One request and its answer at a time, whatever the number of threads.
int RequestRawSocket(int stopFd);

} // namespace platform::privilege
