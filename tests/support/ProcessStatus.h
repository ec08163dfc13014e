#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <sys/types.h>

// What /proc tells of a process.

// A field of /proc/PID/status written in hexadecimal (CapEff, SigBlk and
// the like) as bits; nothing when there is no such process or field.
std::optional<quint64> StatusBits(pid_t pid, const char *field);
// A field of /proc/PID/status as text, without its name.
QString StatusField(pid_t pid, const char *field);
// The processes whose parent is pid.
QList<pid_t> ChildProcesses(pid_t pid);
// What each open descriptor of the process refers to, as "FD TARGET" in
// the order of the descriptors.
QStringList OpenDescriptors(pid_t pid);
