/*
 * Writes the sweep in Prometheus' text exposition format. Each metric gets a HELP and TYPE header
 * followed by one sample per host. The host labels are computed once by HostLabels and reused for
 * every metric, so a host's series share identical labels. Round trip and time to live samples are
 * left out for hosts lacking them, and a final unlabelled sample gives the sweep's duration.
 */
#include "app/sweep/OutputText.h"
#include "app/sweep/SweepFormats.h"
#include "platform/text/Cp932.h"

#include <map>
#include <vector>

namespace {

// A label value as the exposition format escapes it: backslash, double
// quote and line feed; any other control character becomes a space.
QString LabelValue(const std::string &cp932)
{
    QString escaped;
    // Conversion from code page 932 comes first, so escaping works on characters rather than
    // bytes; for example a"b\c becomes a\"b\\c.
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

// Each host's labels, in the report's order. A host listed again with the
// same note (or one that escapes to the same) would repeat a series, of
// which node_exporter serves only the first, logging an error at each
// scrape: repeats get an occurrence label.
std::vector<QString> HostLabels(const std::vector<TSweptHost> &hosts)
{
    std::map<QString, int> seen;
    std::vector<QString> labels;
    labels.reserve(hosts.size());
    for (const TSweptHost &host : hosts) {
        QString own = QStringLiteral("host=\"%1\",note=\"%2\"").arg(LabelValue(host.Host), LabelValue(host.Note));
        // seen counts each label text. The second host with host="a",note="" gets occurrence="2"
        // and the third gets occurrence="3", while the first carries no occurrence label.
        if (const int occurrence = ++seen[own]; occurrence > 1)
            own += QStringLiteral(",occurrence=\"%1\"").arg(occurrence);
        labels.push_back(own);
    }
    return labels;
}

QString Labels(const QString &own, const QString &more = {})
{
    // more starts with its own comma, so it joins straight after the host labels, as in
    // {host="a",note="",stat="min"}.
    return QLatin1Char('{') + own + more + QLatin1Char('}');
}

QString Header(const char *name, const char *type, const char *help)
{
    // %1 appears twice, naming both lines; the arguments fill name, help and then type, in that
    // order.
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
    const std::vector<QString> labels = HostLabels(hosts);
    QString text = Header("quorvel_up", "gauge", "1 when the host answered an echo of the sweep, else 0.");
    for (size_t i = 0; i < hosts.size(); ++i)
        text += Sample("quorvel_up", Labels(labels[i]), QString::number(hosts[i].Answered() > 0 ? 1 : 0));
    text += Header("quorvel_echo_sent_total", "counter", "Echoes the sweep sent to the host.");
    for (size_t i = 0; i < hosts.size(); ++i)
        text += Sample("quorvel_echo_sent_total", Labels(labels[i]), QString::number(hosts[i].Attempts));
    text += Header("quorvel_echo_received_total", "counter", "Echoes of the sweep the host answered.");
    for (size_t i = 0; i < hosts.size(); ++i)
        text += Sample("quorvel_echo_received_total", Labels(labels[i]), QString::number(hosts[i].Answered()));
    text += Header("quorvel_rtt_seconds", "gauge", "Round trip of the host's answered echoes: min, avg, max.");
    // A host without an answered echo gets no rtt samples at all, rather than zeros that would
    // read as instant replies.
    for (size_t i = 0; i < hosts.size(); ++i)
        if (const auto average = hosts[i].RttAverage()) {
            text += Sample("quorvel_rtt_seconds", Labels(labels[i], QStringLiteral(",stat=\"min\"")),
                           SecondsText(double(hosts[i].RttMin)));
            text += Sample("quorvel_rtt_seconds", Labels(labels[i], QStringLiteral(",stat=\"avg\"")),
                           SecondsText(*average));
            text += Sample("quorvel_rtt_seconds", Labels(labels[i], QStringLiteral(",stat=\"max\"")),
                           SecondsText(double(hosts[i].RttMax)));
        }
    text += Header("quorvel_reply_ttl", "gauge", "Time to live of the host's latest answer.");
    for (size_t i = 0; i < hosts.size(); ++i)
        if (hosts[i].ReplyTtl)
            text += Sample("quorvel_reply_ttl", Labels(labels[i]), QString::number(*hosts[i].ReplyTtl));
    text += Header("quorvel_sweep_duration_seconds", "gauge", "How long the sweep took.");
    // The labels argument is empty, so this sample is written with no braces.
    text += Sample("quorvel_sweep_duration_seconds", {}, SecondsText(double(report.DurationMicroseconds)));
    return text.toStdString();
}
