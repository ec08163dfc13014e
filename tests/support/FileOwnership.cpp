/*
 * Test helpers that make symbolic links with a chosen owner and files only their owner may use,
 * and report a path's owner, group and permission bits.
 */
#include "tests/support/FileOwnership.h"

#include <QFile>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

void MakeLinkOf(uid_t owner, const QString &target, const QString &name)
{
    QCOMPARE(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(name).constData()), 0);
    // lchown changes the link itself rather than its target, and the owner's number is passed as
    // the group id too.
    QCOMPARE(::lchown(QFile::encodeName(name).constData(), owner, owner), 0);
}

void MakePrivateFile(const QString &name, const QByteArray &content)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

QString OwnershipOf(const QString &name)
{
    struct stat file {};
    if (::stat(QFile::encodeName(name).constData(), &file) != 0)
        return QString("none");
    return QString("%1:%2 %3").arg(file.st_uid).arg(file.st_gid).arg(file.st_mode & 07777, 4, 8, QChar('0'));
}
