/*
 * Formats the monitor settings fields into one labelled line, in a fixed order, so a failed
 * comparison shows them all.
 */
#include "tests/support/SettingsDescription.h"

QString Describe(const TMonitorSettings &s)
{
    return QString("count %1, wait %2, timeout %3, size %4, TTL %5, every %6 min, auto %7, at start %8")
        .arg(s.pingCount)
        .arg(s.pingWait)
        .arg(s.pingTimeOut)
        .arg(s.pingSize)
        .arg(s.pingTTL)
        .arg(s.AutoTime)
        .arg(s.AutoExec)
        .arg(s.Exec);
}
