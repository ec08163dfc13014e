/*
 * Gives each host-table row a loopback address taken from its slot, and checks that every row
 * shows one answered echo from that same address.
 */
#include "tests/support/LoopbackHosts.h"

#include "monitor/main.h"
#include "tests/support/WindowDriver.h"

std::string LoopbackHost(int index)
{
    const int host = index + 1;
    // Index 299 gives host 300: 300 / 256 is 1 and 300 % 256 is 44, so the address is 127.0.1.44.
    return "127.0." + std::to_string(host / 256) + "." + std::to_string(host % 256);
}

void SetLoopbackHosts(TMainForm &form)
{
    QStringList hosts;
    for (int row = 1; row <= MaxHosts; ++row)
        hosts << QString::fromStdString(LoopbackHost(SlotOf(row)));
    SetHosts(form, hosts);
}

QString FirstRowNotAnswered(const TMainForm &form)
{
    for (int row = 1; row <= MaxHosts; ++row) {
        const QStringList shown = RowCells(form, row, SuccessColumn, MessageColumn);
        if (shown != QStringList{"1", "1", QString::fromStdString(LoopbackHost(SlotOf(row)))})
            return QStringLiteral("row %1 shows %2").arg(row).arg(shown.join(' '));
    }
    return {};
}
