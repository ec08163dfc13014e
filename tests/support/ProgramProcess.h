#pragma once

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <sys/types.h>

// The environment the programs run in: this one's, without a display, so
// that they draw offscreen, and with a runtime directory of their own, so
// that Qt does not warn about one; under ThreadSanitizer, without its pause
// at exit.
QProcessEnvironment ProgramEnvironment(const QString &runtimeDirectory);

// One of the programs run by a test as a process of its own, to be sent
// real signals: it starts with SIGTERM, SIGHUP and SIGINT at their defaults
// and unblocked, whatever this process does with them, and its standard
// output and error go to files. Started with posix_spawn, not QProcess,
// whose clone ThreadSanitizer refuses.
class ProgramProcess {
public:
    ProgramProcess() = default;
    // Kills and reaps a process still running.
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess &) = delete;
    ProgramProcess &operator=(const ProgramProcess &) = delete;

    // Runs command in directory with this environment; what failed, or
    // empty text.
    QString Start(const QStringList &command, const QString &directory, const QProcessEnvironment &environment);
    pid_t Id() const { return Pid; }

    // Called before Start: standard output goes into a pipe of one page
    // instead of the file, so that a program that writes more waits there,
    // at its first page, until the test reads it.
    void HoldOutput() { HeldOutput = true; }
    // Waits until the held output has something to read; false after
    // timeoutMs.
    bool WaitForOutput(int timeoutMs);
    // Reads the held output until the process closes it; what came by then,
    // and whether that end came before timeoutMs.
    QByteArray ReadOutputToEnd(int timeoutMs, bool &ended);

    // Waits until the process's main thread blocks every one of numbers, or
    // none of them, as /proc shows its mask; false after timeoutMs.
    bool WaitUntilBlocked(const QList<int> &numbers, int timeoutMs);
    bool WaitUntilUnblocked(const QList<int> &numbers, int timeoutMs);
    // A mask of /proc/PID/status ("SigBlk", "SigIgn") as a set of signals.
    QList<int> Mask(const char *field) const;

    bool Send(int signal) const;
    // Waits for the process to end; false when it still runs after timeoutMs.
    bool WaitForEnd(int timeoutMs);

    // How the process ended, as waitpid tells it, and in words.
    int Status() const { return WaitStatus; }
    QString Ending() const;
    // The ending and the standard error, for a failure to show.
    QString Account() const;
    QByteArray Out() const { return OutputFile("out"); }
    QByteArray Err() const { return OutputFile("err"); }

private:
    QByteArray OutputFile(const char *name) const;
    bool WaitForMask(const QList<int> &numbers, bool blocked, int timeoutMs);

    pid_t Pid = -1;
    int PidFd = -1;
    bool HeldOutput = false;
    int OutputFd = -1; // the held output's read end
    int WaitStatus = -1;
    QTemporaryDir Output;
};
