/*
 * Renders hosts as a tab-separated table under the window's column titles, and reduces all hosts'
 * counts to one exit status.
 */
#include "app/sweep/SweepTable.h"

#include "app/sweep/OutputText.h"
#include "platform/text/Cp932.h"
#include "platform/text/IntegerConversion.h"
#include "sweep/HostTable.h"

#include <QStringList>

namespace {

std::string Line(const QStringList &cells) { return cells.join(QLatin1Char('\t')).toStdString() + '\n'; }

} // namespace

std::string SweepTableText(const std::vector<TSweptHost> &hosts)
{
    QStringList titles;
    for (const char *title : HostColumnTitles)
        titles << QString::fromUtf8(title);
    std::string text = Line(titles);
    // Cells run answered count, attempts, message, host, note; numbers are formatted as code page
    // 932 text and converted like the rest.
    for (const TSweptHost &host : hosts)
        text += Line({platform::FromCp932(platform::IntToStr(host.Attempts - host.Failures)),
                      platform::FromCp932(platform::IntToStr(host.Attempts)), OneLineText(host.Message),
                      OneLineText(host.Host), OneLineText(host.Note)});
    return text;
}

TSweepExit SweepExitStatus(const std::vector<TSweptHost> &hosts)
{
    int64_t answered = 0;
    int64_t failed = 0;
    for (const TSweptHost &host : hosts) {
        answered += host.Attempts - host.Failures;
        failed += host.Failures;
    }
    // With no answer at all, including no hosts, the status is 2 even though nothing failed;
    // otherwise a single failure makes it 1, as with 5 answered and 1 failed.
    if (answered == 0)
        return NoEchoAnswered;
    return failed == 0 ? NoEchoFailed : SomeEchoesFailed;
}
