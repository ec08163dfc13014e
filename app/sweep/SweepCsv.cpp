/*
 * Turns swept hosts into CSV: a fixed header row, then one row per host. Text fields pass through
 * OneLineText and are quoted only when needed, and numbers go through the shared text helpers so
 * they match the other formats.
 */
#include "app/sweep/OutputText.h"
#include "app/sweep/SweepFormats.h"

#include <QStringList>

namespace {

// One-line texts hold no CR or LF, so only a comma or a quote calls for
// quotes.
QString Field(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')))
        return text;
    // Each quote is doubled and the whole field is then wrapped, so a comma or quote stays inside
    // one cell; for example a"b,c becomes "a""b,c".
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

std::string Line(const QStringList &fields) { return fields.join(QLatin1Char(',')).toStdString() + '\n'; }

} // namespace

std::string SweepCsvText(const std::vector<TSweptHost> &hosts)
{
    std::string text = Line({QStringLiteral("host"), QStringLiteral("note"), QStringLiteral("address"),
                             QStringLiteral("sent"), QStringLiteral("received"), QStringLiteral("loss_percent"),
                             QStringLiteral("rtt_min_ms"), QStringLiteral("rtt_avg_ms"), QStringLiteral("rtt_max_ms"),
                             QStringLiteral("ttl"), QStringLiteral("message")});
    for (const TSweptHost &host : hosts) {
        // Without an answered echo there is no average, so the min, avg and max cells are left
        // empty rather than showing their zero starting values.
        const auto average = host.RttAverage();
        text += Line({Field(OneLineText(host.Host)), Field(OneLineText(host.Note)), Field(OneLineText(host.Address)),
                      QString::number(host.Attempts), QString::number(host.Answered()), PercentText(host.LossPercent()),
                      average ? MillisecondsText(double(host.RttMin)) : QString(),
                      average ? MillisecondsText(*average) : QString(),
                      average ? MillisecondsText(double(host.RttMax)) : QString(),
                      host.ReplyTtl ? QString::number(*host.ReplyTtl) : QString(), Field(OneLineText(host.Message))});
    }
    return text;
}
