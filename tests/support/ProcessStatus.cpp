/*
 * Reads what a test needs to know of a process from /proc: named fields of its status file, its
 * children and the targets of its descriptors. Children are found by scanning the PPid of every
 * process. A process that does not exist gives empty text, no value or an empty list, not an
 * error.
 */
#include "tests/support/ProcessStatus.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <unistd.h>

std::optional<quint64> StatusBits(pid_t pid, const char *field)
{
    const QString text = StatusField(pid, field);
    bool ok = false;
    // The text is parsed in base 16, so "0000000000003000" gives 0x3000; empty text fails to parse
    // and gives nothing.
    const quint64 bits = text.toULongLong(&ok, 16);
    return ok ? std::optional(bits) : std::nullopt;
}

QString StatusField(pid_t pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    // The colon keeps a name from matching a longer one that begins with it; a field "Sig" would
    // not match "SigBlk:".
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return QString::fromLatin1(line.mid(prefix.size()).trimmed());
    return {};
}

QList<pid_t> ChildProcesses(pid_t pid)
{
    QList<pid_t> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isProcess = false;
        const pid_t candidate = entry.toInt(&isProcess);
        // A process that ends during the scan reads as empty text and is left out.
        if (isProcess && StatusField(candidate, "PPid") == QString::number(pid))
            children << candidate;
    }
    return children;
}

QStringList OpenDescriptors(pid_t pid)
{
    const QDir directory(QStringLiteral("/proc/%1/fd").arg(pid));
    QList<int> fds;
    for (const QString &entry : directory.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        fds << entry.toInt();
    std::sort(fds.begin(), fds.end());
    QStringList described;
    for (const int fd : fds) {
        // readlink, not QFile::symLinkTarget, which makes "socket:[N]" a path.
        char target[4096];
        const QByteArray link = QFile::encodeName(directory.filePath(QString::number(fd)));
        const ssize_t length = readlink(link.constData(), target, sizeof target);
        // readlink writes no terminator, so length bounds the text; a failed readlink returns -1,
        // which is clamped to an empty target.
        described << QString::number(fd) + ' ' + QString::fromLocal8Bit(target, std::max<ssize_t>(length, 0));
    }
    return described;
}
