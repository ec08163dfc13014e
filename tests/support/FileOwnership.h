#pragma once

#include <QString>
#include <sys/types.h>

// A symbolic link to the target that the user (and that user's group) owns.
void MakeLinkOf(uid_t owner, const QString &target, const QString &name);

// A file of the test's that only its owner may read or write.
void MakePrivateFile(const QString &name, const QByteArray &content);

// Who owns the file the name stands for and its permission bits, as
// "user:group mode" in octal.
QString OwnershipOf(const QString &name);
