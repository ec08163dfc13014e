/*
 * Lets a test running as root run programs as the unprivileged uid and gid 65534. A command is
 * wrapped in setpriv, and a temporary directory is opened to other users. A program can also be
 * copied there with file capabilities set on it.
 */
#include "tests/support/Nobody.h"

#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/capability.h>
#include <sys/statvfs.h>

QString WhyNotAsNobody()
{
    // Only setpriv is looked for, on the test's own PATH, because AsNobody names it without a
    // directory.
    return QStandardPaths::findExecutable("setpriv").isEmpty() ? QStringLiteral("setpriv is not installed") : QString();
}

QStringList AsNobody(const QStringList &command)
{
    // --clear-groups drops root's supplementary groups, so nobody's access comes from uid 65534,
    // gid 65534 and the bits for others alone.
    return QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"} + command;
}

NobodysDirectory::NobodysDirectory(Access access)
{
    // The owner gets every right and others may read and enter; the group gets none.
    const auto read = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadOther | QFileDevice::ExeOther;
    QFile::setPermissions(Directory.path(), access == Access::Read ? read : read | QFileDevice::WriteOther);
}

QString CopyWithCapabilities(const QString &source, const QString &target, const char *text, bool &skip)
{
    skip = false;
    const auto everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadOther | QFileDevice::ExeOther;
    if (!QFile::copy(source, target) || !QFile::setPermissions(target, everyone))
        return "cannot copy " + source + " to " + target + " for nobody to run";
    const QByteArray path = QFile::encodeName(target);
    struct statvfs fileSystem {};
    // On a nosuid mount the capabilities would be ignored at exec, so this counts as a skip, not a
    // failure; a statvfs that fails is not read as nosuid, and the copy goes on.
    if (statvfs(path.constData(), &fileSystem) == 0 && (fileSystem.f_flag & ST_NOSUID)) {
        skip = true;
        return "the file system of " + target + " is mounted nosuid, which ignores file capabilities";
    }
    const std::unique_ptr<std::remove_pointer_t<cap_t>, int (*)(void *)> capabilities(cap_from_text(text), cap_free);
    if (!capabilities)
        return QStringLiteral("cap_from_text(%1): %2").arg(text, std::strerror(errno));
    if (cap_set_file(path.constData(), capabilities.get()) != 0) {
        // ENOTSUP and EPERM are taken as limits of the machine and set skip; any other error is a
        // plain failure.
        skip = errno == ENOTSUP || errno == EPERM;
        return QStringLiteral("file capabilities cannot be set on %1: %2").arg(target, std::strerror(errno));
    }
    return {};
}
