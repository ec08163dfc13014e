#include "app/sweep/OutputText.h"
#include "app/sweep/SweepFormats.h"
#include "platform/text/Cp932.h"

namespace {

// A label value as the exposition format escapes it: backslash, double
// quote and line feed; any other control character becomes a space.
QString LabelValue(const std::string &cp932)
{
    QString escaped;
    for (const QChar c : platform::FromCp932(cp932)) {
        if (c == QLatin1Char('\\'))
            escaped += QStringLiteral("\\\\");
        else if (c == QLatin1Char('"'))
            escaped += QStringLiteral("\\\"");
        else if (c == QLatin1Char('\n'))
            escaped += QStringLiteral("\\n");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            escaped += QLatin1Char(' ');
        else
            escaped += c;
    }
    return escaped;
}

QString Labels(const TSweptHost &host, const QString &more = {})
{
    return QStringLiteral("{host=\"%1\",note=\"%2\"%3}").arg(LabelValue(host.Host), LabelValue(host.Note), more);
}

QString Header(const char *name, const char *type, const char *help)
{
    return QStringLiteral("# HELP %1 %2\n# TYPE %1 %3\n")
        .arg(QString::fromLatin1(name), QString::fromLatin1(help), QString::fromLatin1(type));
}

QString Sample(const char *name, const QString &labels, const QString &value)
{
    return QString::fromLatin1(name) + labels + QLatin1Char(' ') + value + QLatin1Char('\n');
}

} // namespace

std::string SweepPrometheusText(const TSweepReport &report)
{
    const std::vector<TSweptHost> &hosts = report.Hosts;
    QString text = Header("quorvel_up", "gauge", "1 when the host answered an echo of the sweep, else 0.");
    for (const TSweptHost &host : hosts)
        text += Sample("quorvel_up", Labels(host), QString::number(host.Answered() > 0 ? 1 : 0));
    text += Header("quorvel_echo_sent_total", "counter", "Echoes the sweep sent to the host.");
    for (const TSweptHost &host : hosts)
        text += Sample("quorvel_echo_sent_total", Labels(host), QString::number(host.Attempts));
    text += Header("quorvel_echo_received_total", "counter", "Echoes of the sweep the host answered.");
    for (const TSweptHost &host : hosts)
        text += Sample("quorvel_echo_received_total", Labels(host), QString::number(host.Answered()));
    text += Header("quorvel_rtt_seconds", "gauge", "Round trip of the host's answered echoes: min, avg, max.");
    for (const TSweptHost &host : hosts)
        if (const auto average = host.RttAverage()) {
            text += Sample("quorvel_rtt_seconds", Labels(host, QStringLiteral(",stat=\"min\"")),
                           SecondsText(double(host.RttMin)));
            text += Sample("quorvel_rtt_seconds", Labels(host, QStringLiteral(",stat=\"avg\"")), SecondsText(*average));
            text += Sample("quorvel_rtt_seconds", Labels(host, QStringLiteral(",stat=\"max\"")),
                           SecondsText(double(host.RttMax)));
        }
    text += Header("quorvel_reply_ttl", "gauge", "Time to live of the host's latest answer.");
    for (const TSweptHost &host : hosts)
        if (host.ReplyTtl)
            text += Sample("quorvel_reply_ttl", Labels(host), QString::number(*host.ReplyTtl));
    text += Header("quorvel_sweep_duration_seconds", "gauge", "How long the sweep took.");
    text += Sample("quorvel_sweep_duration_seconds", {}, SecondsText(double(report.DurationMicroseconds)));
    return text.toStdString();
}
