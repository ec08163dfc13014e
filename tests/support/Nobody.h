#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <sys/types.h>

// Programs run as nobody (uid and gid 65534), as any local user would run
// them, from a test that runs as root.

constexpr uid_t NobodyId = 65534;

// The command run as nobody, without supplementary groups; why it cannot
// be, or empty text.
QString WhyNotAsNobody();
QStringList AsNobody(const QStringList &command);

// A temporary directory nobody may read and enter, and write if so asked.
class NobodysDirectory {
public:
    enum class Access { Read, ReadWrite };
    explicit NobodysDirectory(Access access = Access::ReadWrite);
    bool IsValid() const { return Directory.isValid(); }
    QString Path() const { return Directory.path(); }
    QString FilePath(const QString &name) const { return Directory.filePath(name); }

private:
    QTemporaryDir Directory;
};

// Copies the file to target with the file capabilities in text (as
// setcap(8) takes them, e.g. "cap_net_raw+ep"), readable and executable by
// nobody. Empty text, or why not; skip is set where the machine cannot do
// it (no file capabilities here, or a file system that ignores them).
QString CopyWithCapabilities(const QString &source, const QString &target, const char *text, bool &skip);
