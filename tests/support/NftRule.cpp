#include "tests/support/NftRule.h"

#include "tests/support/ProgramProcess.h"

#include <QDir>
#include <QStandardPaths>

namespace {

// A table of its own, beside whatever else the lab loads there.
const QString Table = QStringLiteral("ip quorvel_drop");

} // namespace

NftRule::~NftRule()
{
    if (const QString failure = TurnOff(); !failure.isEmpty())
        qWarning("%s", qPrintable(failure));
}

QString NftRule::TurnOn()
{
    // "add" leaves a table or chain that is there already as it is.
    return Nft(QStringLiteral("add table %1; add chain %1 input { type filter hook input priority 0; }; "
                              "flush chain %1 input; add rule %1 input ip saddr %2 icmp type echo-reply drop")
                   .arg(Table, Address));
}

QString NftRule::TurnOff() { return Nft(QStringLiteral("add table %1; delete table %1").arg(Table)); }

QString NftRule::Nft(const QString &commands) const
{
    // nft lives in sbin, which a test's PATH may lack.
    const QString nft =
        QStandardPaths::findExecutable(QStringLiteral("nft"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    ProgramProcess process;
    QString failure =
        process.Start(Lab.InClient({nft, commands}), QDir::currentPath(), QProcessEnvironment::systemEnvironment());
    if (failure.isEmpty() && (!process.WaitForEnd(30000) || process.Status() != 0))
        failure = "nft " + commands + ": " + process.Account();
    return failure;
}
