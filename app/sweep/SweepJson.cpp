/*
 * Builds the JSON report with Qt's JSON classes. HostObject makes one object per host, and these
 * are gathered into an array beside the sweep's start, duration and settings, then written
 * indented. Figures pass through the same text rounding as the other formats and are parsed back
 * to numbers, so values agree across outputs.
 */
#include "app/sweep/OutputText.h"
#include "app/sweep/SweepFormats.h"
#include "platform/text/Cp932.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The figure as the other formats round it.
QJsonValue Milliseconds(std::optional<double> microseconds)
{
    return microseconds ? QJsonValue(MillisecondsText(*microseconds).toDouble()) : QJsonValue(QJsonValue::Null);
}

QJsonObject HostObject(const TSweptHost &host)
{
    const auto average = host.RttAverage();
    // Texts are converted from code page 932 without OneLineText, since the JSON writer escapes
    // control characters itself. Min and max exist only when the average does, because their zero
    // defaults mean nothing before an answer.
    return {
        {QStringLiteral("host"), platform::FromCp932(host.Host)},
        {QStringLiteral("note"), platform::FromCp932(host.Note)},
        {QStringLiteral("address"),
         host.Address.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(QString::fromStdString(host.Address))},
        {QStringLiteral("sent"), host.Attempts},
        {QStringLiteral("received"), host.Answered()},
        {QStringLiteral("loss_percent"), PercentText(host.LossPercent()).toDouble()},
        {QStringLiteral("rtt_min_ms"), Milliseconds(average ? std::optional(double(host.RttMin)) : std::nullopt)},
        {QStringLiteral("rtt_avg_ms"), Milliseconds(average)},
        {QStringLiteral("rtt_max_ms"), Milliseconds(average ? std::optional(double(host.RttMax)) : std::nullopt)},
        {QStringLiteral("ttl"), host.ReplyTtl ? QJsonValue(*host.ReplyTtl) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("message"), platform::FromCp932(host.Message)},
    };
}

} // namespace

std::string SweepJsonText(const TSweepReport &report)
{
    const TMonitorSettings &settings = report.Settings;
    QJsonArray hosts;
    for (const TSweptHost &host : report.Hosts)
        hosts.append(HostObject(host));
    // Start is turned to UTC so the ISO text does not depend on the machine's zone, and the
    // duration goes through SecondsText for the same rounding as the Prometheus output.
    const QJsonObject document{
        {QStringLiteral("start"), report.Start.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("duration_seconds"), SecondsText(double(report.DurationMicroseconds)).toDouble()},
        {QStringLiteral("settings"), QJsonObject{{QStringLiteral("count"), settings.pingCount},
                                                 {QStringLiteral("wait_ms"), settings.pingWait},
                                                 {QStringLiteral("timeout_ms"), settings.pingTimeOut},
                                                 {QStringLiteral("size"), settings.pingSize},
                                                 {QStringLiteral("ttl"), settings.pingTTL}}},
        {QStringLiteral("hosts"), hosts},
    };
    return QJsonDocument(document).toJson(QJsonDocument::Indented).toStdString();
}
