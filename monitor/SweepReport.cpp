/*
 * Turns the main window's host table into tab-separated text and derives the sweep's exit status
 * from the per-slot counters. Both walk the same rows: the title row 0 is reported, then the host
 * rows. The trailing blank row is left out, and at most MaxHosts hosts are counted.
 */
#include "monitor/SweepReport.h"

#include "monitor/main.h"
#include "platform/text/Cp932.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int ReportedColumns = 5;

std::string RowText(const platform::TStringGrid &grid, int row)
{
    QStringList cells;
    for (int column = 0; column < ReportedColumns; ++column)
        cells << platform::FromCp932(grid.Cell(column, row));
    return cells.join('\t').toStdString() + '\n';
}

// RowCount less the title row and the blank row. For example, 5 rows hold 3 hosts, capped at
// MaxHosts.
int HostRows(const TMainForm &form) { return std::min(form.MainViewSGrid->RowCount() - 2, MaxHosts); }

} // namespace

std::string HostTableText(const TMainForm &form)
{
    std::string text;
    // Row 0 is the heading, so with <= the last host row is included.
    for (int row = 0; row <= HostRows(form); ++row)
        text += RowText(*form.MainViewSGrid, row);
    return text;
}

TSweepExit SweepExitStatus(const TMainForm &form)
{
    int64_t answered = 0;
    int64_t failed = 0;
    for (int slot = 0; slot < HostRows(form); ++slot) {
        // A slot's answered echoes are its attempts less its failures.
        answered += form.AttemptCount[slot] - form.FailureCount[slot];
        failed += form.FailureCount[slot];
    }
    // No hosts at all also end here.
    if (answered == 0)
        return NoEchoAnswered;
    return failed == 0 ? NoEchoFailed : SomeEchoesFailed;
}
