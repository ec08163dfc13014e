// What quorvel-sweep makes of a finished sweep, without running one: each
// echo counted into its host, every output format of a fixed sweep, and
// the monitoring plugin's thresholds at their edges.
#include "app/sweep/PluginCheck.h"
#include "app/sweep/SweepFormats.h"
#include "app/sweep/SweepTable.h"
#include "echo/PqICMP.h"
#include "platform/net/IcmpLibrary.h"
#include "platform/text/Cp932.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <arpa/inet.h>

// Feeds hand-built echo reports and swept hosts through the sweep's counting, formatting and
// plugin-check functions, and compares each result with values or text written out in full.
// FixedReport builds one four-host sweep that the format, JSON and check-line tests share, so its
// host order and figures are what their expected strings are derived from. Each data-driven slot
// is paired with the _data method of the same name, whose columns it fetches row by row. These
// metatype declarations are what let the custom types serve as table columns there.
Q_DECLARE_METATYPE(TEchoReport)
Q_DECLARE_METATYPE(TSweepFormat)
Q_DECLARE_METATYPE(TPluginState)
Q_DECLARE_METATYPE(std::optional<TThreshold>)

namespace {

// inet_addr gives network byte order; every reply below carries this as its target, and that
// target is what ends up as the host's address.
const uint32_t Target = inet_addr("10.0.0.1");

// Status 0 is a successful answer from the target itself, with the given round trip and time to
// live.
TEchoReport Answer(int64_t rttMicroseconds, uint8_t ttl) { return {0, "10.0.0.1", ttl, rttMicroseconds, Target}; }

// The defaults model a failure with no replying address and no time to live; a router's error
// passes its own address and time to live instead.
TEchoReport Failure(int32_t status, const std::string &from = "0.0.0.0", uint8_t ttl = 0)
{
    return {status, from, ttl, 0, Target};
}

// Status -1 with a zero target marks a name that did not resolve: countEcho turns it into
// UnknownName and leaves the address empty.
const TEchoReport UnknownName{-1, "0.0.0.0", 0, 0, 0};

// The note is stored as Cp932 bytes, the form the sweep keeps notes in, so every format has to
// convert it back.
TSweptHost Host(const char *host, const QString &note, int32_t attempts, int32_t failures, const char *message)
{
    TSweptHost swept{host, platform::ToCp932(note)};
    swept.Attempts = attempts;
    swept.Failures = failures;
    swept.Message = message;
    return swept;
}

// Only answered hosts get round-trip figures, a reply time to live and an address; Host alone
// leaves those unset.
TSweptHost Answered(TSweptHost host, int64_t min, int64_t max, int64_t sum, uint8_t ttl, const char *address)
{
    host.RttMin = min;
    host.RttMax = max;
    host.RttSum = sum;
    host.ReplyTtl = ttl;
    host.Address = address;
    return host;
}

// Holds characters outside ASCII, a full-width space among them, so a lossy conversion to or from
// Cp932 would show up in every format.
const QString JapaneseNote = QStringLiteral("本社　サーバ～");
// Every character a format has to take care of, a line feed too, which a
// control file line cannot hold but a format must not trust to that.
const QString AwkwardNote = QStringLiteral("a\tb,\"c\"\\d\ne\x01");

// One host of each kind: every echo answered, one of two, none for an
// unknown name, and one never pinged.
TSweepReport FixedReport()
{
    // The figures are chosen to divide evenly: 1234567 microseconds prints as 1.234567 seconds in
    // the Prometheus and JSON outputs.
    TSweepReport report;
    report.Start = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 678), Qt::UTC);
    report.DurationMicroseconds = 1234567;
    report.Settings.pingCount = 2;
    report.Settings.pingWait = 0;
    report.Settings.pingTimeOut = 500;
    report.Settings.pingSize = 32;
    report.Settings.pingTTL = 300;
    report.Hosts = {
        Answered(Host("192.0.2.1", JapaneseNote, 2, 0, "192.0.2.1"), 1000, 3000, 4000, 64, "192.0.2.1"),
        Answered(Host("flaky's=host", AwkwardNote, 2, 1, "Request timed out"), 1500, 1500, 1500, 250, "198.51.100.7"),
        Host("nowhere.invalid", {}, 2, 2, "Unknown host"),
        Host("192.0.2.9", QStringLiteral("never"), 0, 0, "Ping!"),
    };
    // Host takes no flag for an unresolved name, so it is set here on the third host.
    report.Hosts[2].UnknownName = true;
    return report;
}

// AwkwardNote as the text and CSV formats print it: the tab, the line feed and the 0x01 each
// become a space, while the comma, quotes and backslash stay.
const QString FlatAwkwardNote = QStringLiteral("a b,\"c\"\\d e ");

// Keys are listed in the order the CSV header uses; QJsonObject compares by key, so the order only
// helps reading.
QJsonObject JsonHost(const QString &host, const QString &note, const QJsonValue &address, int sent, int received,
                     double loss, const QJsonValue &min, const QJsonValue &avg, const QJsonValue &max,
                     const QJsonValue &ttl, const QString &message)
{
    return {{"host", host},         {"note", note},         {"address", address}, {"sent", sent},
            {"received", received}, {"loss_percent", loss}, {"rtt_min_ms", min},  {"rtt_avg_ms", avg},
            {"rtt_max_ms", max},    {"ttl", ttl},           {"message", message}};
}

// Stands for each JSON field a host has no value for: address, round trips and time to live of
// hosts that never answered.
const QJsonValue Null(QJsonValue::Null);

} // namespace

// Each slot is run by QTest in the order declared, and each one with a _data partner runs once per
// row.
class TestQuorvelSweepFormats : public QObject {
    Q_OBJECT

private slots:
    void countEcho_data();
    void countEcho();
    void format_data();
    void format();
    void jsonDocument();
    void repeatedHostsKeepTheirOwnSeries();
    void threshold_data();
    void threshold();
    void hostState_data();
    void hostState();
    void checkLine_data();
    void checkLine();
};

void TestQuorvelSweepFormats::countEcho_data()
{
    QTest::addColumn<QList<TEchoReport>>("reports");
    QTest::addColumn<int>("attempts");
    QTest::addColumn<int>("failures");
    QTest::addColumn<qint64>("rttMin");
    QTest::addColumn<qint64>("rttMax");
    QTest::addColumn<qint64>("rttSum");
    QTest::addColumn<int>("ttl"); // -1: none
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("unknownName");
    QTest::addColumn<QString>("message");

    // Two answers around a timeout: min 500, max 1500, sum 2000 microseconds, and the time to live
    // is 63, the latest answer's, not the first's.
    QTest::newRow("answers around a timeout")
        << QList{Answer(1500, 64), Failure(platform::IP_REQ_TIMED_OUT), Answer(500, 63)} << 3 << 1 << qint64(500)
        << qint64(1500) << qint64(2000) << 63 << "10.0.0.1" << false << "10.0.0.1";
    // The minimum must be replaced by a later, smaller round trip: 300 follows 700 and 2000.
    QTest::newRow("the fastest answer last")
        << QList{Answer(700, 64), Answer(2000, 64), Answer(300, 64)} << 3 << 0 << qint64(300) << qint64(2000)
        << qint64(3000) << 64 << "10.0.0.1" << false << "10.0.0.1";
    // The maximum must be replaced by a later, larger round trip: 900 follows 700 and 200.
    QTest::newRow("the slowest answer last")
        << QList{Answer(700, 64), Answer(200, 64), Answer(900, 64)} << 3 << 0 << qint64(200) << qint64(900)
        << qint64(1800) << 64 << "10.0.0.1" << false << "10.0.0.1";
    // A router's error carries its own time to live and round trip: neither
    // is the host's.
    QTest::newRow("an error from a router")
        << QList{Failure(platform::IP_DEST_HOST_UNREACHABLE, "10.0.9.1", 250)} << 1 << 1 << qint64(0) << qint64(0)
        << qint64(0) << -1 << "10.0.0.1" << false << "Destination host unreachable";
    // Both reports count as attempts and failures, and the message names the unresolved host
    // instead of a status.
    QTest::newRow("a name that resolves nowhere") << QList{UnknownName, UnknownName} << 2 << 2 << qint64(0) << qint64(0)
                                                  << qint64(0) << -1 << "" << true << "Unknown host";
}

void TestQuorvelSweepFormats::countEcho()
{
    QFETCH(QList<TEchoReport>, reports);
    QFETCH(int, attempts);
    QFETCH(int, failures);
    QFETCH(qint64, rttMin);
    QFETCH(qint64, rttMax);
    QFETCH(qint64, rttSum);
    QFETCH(int, ttl);
    QFETCH(QString, address);
    QFETCH(bool, unknownName);
    QFETCH(QString, message);

    // A fresh host has no attempts, so every count below comes from the reports fed in.
    TSweptHost host{"host", "note"};
    for (const TEchoReport &report : reports)
        CountEcho(host, report);

    QCOMPARE(host.Attempts, attempts);
    QCOMPARE(host.Failures, failures);
    // Round-trip figures are only checked when something answered, since the rows give zeros for
    // hosts whose figures mean nothing.
    if (host.Answered() > 0) {
        QCOMPARE(host.RttMin, rttMin);
        QCOMPARE(host.RttMax, rttMax);
        QCOMPARE(host.RttSum, rttSum);
    }
    // ReplyTtl is optional; the table writes an empty one as -1.
    QCOMPARE(host.ReplyTtl ? int(*host.ReplyTtl) : -1, ttl);
    QCOMPARE(QString::fromStdString(host.Address), address);
    QCOMPARE(host.UnknownName, unknownName);
    QCOMPARE(QString::fromStdString(host.Message), message);
}

void TestQuorvelSweepFormats::format_data()
{
    QTest::addColumn<TSweepFormat>("format");
    QTest::addColumn<QString>("text");

    // Columns are answered count, attempts, message, host and note; the header and the first note
    // stay in Japanese, and the awkward note is flattened so that it cannot break the
    // tab-separated line.
    QTest::newRow("text") << TSweepFormat::Text
                          << QStringLiteral("成功\t回数\tメッセージ\tホスト\t備　考\n"
                                            "2\t2\t192.0.2.1\t192.0.2.1\t%1\n"
                                            "1\t2\tRequest timed out\tflaky's=host\t%2\n"
                                            "0\t2\tUnknown host\tnowhere.invalid\t\n"
                                            "0\t0\tPing!\t192.0.2.9\tnever\n")
                                 .arg(JapaneseNote, FlatAwkwardNote);
    // Averages are the sum over answered echoes: 4000 over 2 gives 2.000 ms, 1500 over 1 gives
    // 1.500. Loss is failures over attempts, 1 of 2 giving 50, and a host with no attempts still
    // shows 100. Fields without a value stay empty, and the awkward note is quoted with its inner
    // quotes doubled.
    QTest::newRow("csv")
        << TSweepFormat::Csv
        << QStringLiteral("host,note,address,sent,received,loss_percent,rtt_min_ms,rtt_avg_ms,rtt_max_ms,ttl,message\n"
                          "192.0.2.1,%1,192.0.2.1,2,2,0,1.000,2.000,3.000,64,192.0.2.1\n"
                          "flaky's=host,\"a b,\"\"c\"\"\\d e \",198.51.100.7,2,1,50,1.500,1.500,1.500,250,"
                          "Request timed out\n"
                          "nowhere.invalid,,,2,0,100,,,,,Unknown host\n"
                          "192.0.2.9,never,,0,0,100,,,,,Ping!\n")
               .arg(JapaneseNote);

    const QString japanese = QStringLiteral("{host=\"192.0.2.1\",note=\"%1\"").arg(JapaneseNote);
    // In a label value a backslash, a quote and the line feed are escaped, while the tab and 0x01
    // become spaces.
    const QString awkward = QStringLiteral("{host=\"flaky's=host\",note=\"a b,\\\"c\\\"\\\\d\\ne \"");
    const QString unknown = QStringLiteral("{host=\"nowhere.invalid\",note=\"\"");
    const QString never = QStringLiteral("{host=\"192.0.2.9\",note=\"never\"");
    // Each metric lists every host in sweep order, but the round-trip and time-to-live series skip
    // the two hosts that never answered. Microseconds become seconds with six decimals, so 1000
    // prints as 0.001000.
    QTest::newRow("prometheus")
        << TSweepFormat::Prometheus
        << QStringLiteral("# HELP quorvel_up 1 when the host answered an echo of the sweep, else 0.\n"
                          "# TYPE quorvel_up gauge\n"
                          "quorvel_up%1} 1\n"
                          "quorvel_up%2} 1\n"
                          "quorvel_up%3} 0\n"
                          "quorvel_up%4} 0\n"
                          "# HELP quorvel_echo_sent_total Echoes the sweep sent to the host.\n"
                          "# TYPE quorvel_echo_sent_total counter\n"
                          "quorvel_echo_sent_total%1} 2\n"
                          "quorvel_echo_sent_total%2} 2\n"
                          "quorvel_echo_sent_total%3} 2\n"
                          "quorvel_echo_sent_total%4} 0\n"
                          "# HELP quorvel_echo_received_total Echoes of the sweep the host answered.\n"
                          "# TYPE quorvel_echo_received_total counter\n"
                          "quorvel_echo_received_total%1} 2\n"
                          "quorvel_echo_received_total%2} 1\n"
                          "quorvel_echo_received_total%3} 0\n"
                          "quorvel_echo_received_total%4} 0\n"
                          "# HELP quorvel_rtt_seconds Round trip of the host's answered echoes: min, avg, max.\n"
                          "# TYPE quorvel_rtt_seconds gauge\n"
                          "quorvel_rtt_seconds%1,stat=\"min\"} 0.001000\n"
                          "quorvel_rtt_seconds%1,stat=\"avg\"} 0.002000\n"
                          "quorvel_rtt_seconds%1,stat=\"max\"} 0.003000\n"
                          "quorvel_rtt_seconds%2,stat=\"min\"} 0.001500\n"
                          "quorvel_rtt_seconds%2,stat=\"avg\"} 0.001500\n"
                          "quorvel_rtt_seconds%2,stat=\"max\"} 0.001500\n"
                          "# HELP quorvel_reply_ttl Time to live of the host's latest answer.\n"
                          "# TYPE quorvel_reply_ttl gauge\n"
                          "quorvel_reply_ttl%1} 64\n"
                          "quorvel_reply_ttl%2} 250\n"
                          "# HELP quorvel_sweep_duration_seconds How long the sweep took.\n"
                          "# TYPE quorvel_sweep_duration_seconds gauge\n"
                          "quorvel_sweep_duration_seconds 1.234567\n")
               .arg(japanese, awkward, unknown, never);
}

void TestQuorvelSweepFormats::format()
{
    QFETCH(TSweepFormat, format);
    QFETCH(QString, text);

    // FixedReport is rebuilt for each row, so no format can see changes another made.
    QCOMPARE(QString::fromStdString(SweepReportText(FixedReport(), format)), text);
}

// A repeated series loses all but its first sample at the scraper: a host
// listed twice with one note, or two that escape to the same labels, stay
// apart.
void TestQuorvelSweepFormats::repeatedHostsKeepTheirOwnSeries()
{
    // Only the host list is replaced; the start, duration and settings of the fixed sweep stay.
    TSweepReport report = FixedReport();
    // The first and second hosts repeat one host and note and get occurrence 2. The tab in "a\tb"
    // flattens to a space, so the fourth host collides with the third. The fifth differs by note
    // only and needs no occurrence, while the sixth is the third of its kind.
    report.Hosts = {Host("a", QStringLiteral("n"), 1, 1, "Request timed out"),
                    Answered(Host("a", QStringLiteral("n"), 1, 0, "192.0.2.1"), 1000, 1000, 1000, 64, "192.0.2.1"),
                    Host("a\tb", QStringLiteral("x"), 1, 1, "Request timed out"),
                    Host("a b", QStringLiteral("x"), 1, 1, "Request timed out"),
                    Host("a", QStringLiteral("m"), 1, 1, "Request timed out"),
                    Host("a", QStringLiteral("n"), 1, 1, "Request timed out")};
    const QString text = QString::fromStdString(SweepReportText(report, TSweepFormat::Prometheus));
    QStringList up;
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("quorvel_up{")))
            up << line;
    QCOMPARE(up, QStringList({QStringLiteral("quorvel_up{host=\"a\",note=\"n\"} 0"),
                              QStringLiteral("quorvel_up{host=\"a\",note=\"n\",occurrence=\"2\"} 1"),
                              QStringLiteral("quorvel_up{host=\"a b\",note=\"x\"} 0"),
                              QStringLiteral("quorvel_up{host=\"a b\",note=\"x\",occurrence=\"2\"} 0"),
                              QStringLiteral("quorvel_up{host=\"a\",note=\"m\"} 0"),
                              QStringLiteral("quorvel_up{host=\"a\",note=\"n\",occurrence=\"3\"} 0")}));
    // The occurrence label comes before stat, so the answered duplicate's round-trip series stays
    // apart from any other.
    QVERIFY(text.contains(QLatin1String("quorvel_rtt_seconds{host=\"a\",note=\"n\",occurrence=\"2\",stat=\"avg\"} ")));
}

// The document read back: every figure, and the note exactly as the file
// holds it, its control characters escaped and not lost.
void TestQuorvelSweepFormats::jsonDocument()
{
    const std::string text = SweepReportText(FixedReport(), TSweepFormat::Json);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    // A line of the text never ends inside a string.
    for (const QByteArray &line : QByteArray::fromStdString(text).split('\n'))
        QCOMPARE(line.count('"') % 2, 0);

    // The start is given in UTC with milliseconds, the duration in seconds, and the note compared
    // unflattened, control characters and all. The never-pinged host reports a loss of 100 and
    // nulls where it has no figures.
    const QJsonObject expected{
        {"start", "2026-01-02T03:04:05.678Z"},
        {"duration_seconds", 1.234567},
        {"settings", QJsonObject{{"count", 2}, {"wait_ms", 0}, {"timeout_ms", 500}, {"size", 32}, {"ttl", 300}}},
        {"hosts",
         QJsonArray{
             JsonHost("192.0.2.1", JapaneseNote, "192.0.2.1", 2, 2, 0, 1.0, 2.0, 3.0, 64, "192.0.2.1"),
             JsonHost("flaky's=host", AwkwardNote, "198.51.100.7", 2, 1, 50, 1.5, 1.5, 1.5, 250, "Request timed out"),
             JsonHost("nowhere.invalid", "", Null, 2, 0, 100, Null, Null, Null, Null, "Unknown host"),
             JsonHost("192.0.2.9", "never", Null, 0, 0, 100, Null, Null, Null, Null, "Ping!"),
         }},
    };
    QCOMPARE(document.object(), expected);
}

void TestQuorvelSweepFormats::threshold_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<TThreshold>>("threshold");

    // A threshold is "round trip in ms, loss percent": the round trip is a plain decimal and the
    // loss must end in a percent sign.
    QTest::newRow("decimal round trip") << "100.0,20%" << std::optional(TThreshold{100.0, 20});
    QTest::newRow("whole numbers") << "3000,80%" << std::optional(TThreshold{3000, 80});
    // A leading dot is accepted on either figure.
    QTest::newRow("fractions") << ".5,0.5%" << std::optional(TThreshold{0.5, 0.5});
    // Both ends are allowed: a round trip of 0 and a loss of 100 percent.
    QTest::newRow("all lost") << "0,100%" << std::optional(TThreshold{0, 100});
    const std::optional<TThreshold> none;
    QTest::newRow("no percent sign") << "100,20" << none;
    QTest::newRow("percent on the time") << "100%,20%" << none;
    QTest::newRow("negative time") << "-1,20%" << none;
    QTest::newRow("more than all lost") << "100,101%" << none;
    QTest::newRow("one figure") << "100" << none;
    QTest::newRow("trailing text") << "100,20%x" << none;
    // Exponent notation is rejected even though it names a valid number.
    QTest::newRow("exponent") << "1e3,20%" << none;
    QTest::newRow("empty") << "" << none;
}

void TestQuorvelSweepFormats::threshold()
{
    QFETCH(QString, text);
    QFETCH(std::optional<TThreshold>, threshold);

    const std::optional<TThreshold> parsed = ThresholdOf(text);
    // A rejected text must yield no value at all; when one is expected, both figures must match
    // exactly.
    QCOMPARE(parsed.has_value(), threshold.has_value());
    if (threshold) {
        QCOMPARE(parsed->RtaMs, threshold->RtaMs);
        QCOMPARE(parsed->LossPercent, threshold->LossPercent);
    }
}

void TestQuorvelSweepFormats::hostState_data()
{
    QTest::addColumn<int>("attempts");
    QTest::addColumn<int>("failures");
    QTest::addColumn<qint64>("rttSum"); // microseconds
    QTest::addColumn<QString>("critical");
    QTest::addColumn<TPluginState>("state");

    // Warning at 100 ms or 20 %; critical as given.
    const QString critical = QStringLiteral("500,60%");
    QTest::newRow("fast, nothing lost") << 1 << 0 << qint64(1000) << critical << PluginOk;
    // The sums keep the average at 1 ms on every loss row: 81000 microseconds over 81 answers.
    // Only loss decides these five rows.
    QTest::newRow("loss under the warning") << 100 << 19 << qint64(81 * 1000) << critical << PluginOk;
    // Reaching a threshold counts: 20 of 100 lost is already a warning.
    QTest::newRow("loss at the warning") << 100 << 20 << qint64(80 * 1000) << critical << PluginWarning;
    QTest::newRow("loss under the critical") << 100 << 59 << qint64(41 * 1000) << critical << PluginWarning;
    QTest::newRow("loss at the critical") << 100 << 60 << qint64(40 * 1000) << critical << PluginCritical;
    QTest::newRow("a third lost, warned at 20 %") << 3 << 1 << qint64(2000) << critical << PluginWarning;
    // 199999 over 2 answers is just under 100 ms, so OK; the next row's 200000 gives exactly 100
    // ms and a warning.
    QTest::newRow("average under the warning") << 2 << 0 << qint64(199999) << critical << PluginOk;
    QTest::newRow("average at the warning") << 2 << 0 << qint64(200000) << critical << PluginWarning;
    QTest::newRow("average under the critical") << 1 << 0 << qint64(499999) << critical << PluginWarning;
    QTest::newRow("average at the critical") << 1 << 0 << qint64(500000) << critical << PluginCritical;
    QTest::newRow("no answer") << 2 << 2 << qint64(0) << critical << PluginCritical;
    // With no answer the loss is 100 percent, which still reaches a critical of 100.
    QTest::newRow("no answer, critical only at 100 %") << 2 << 2 << qint64(0) << "500,100%" << PluginCritical;
    // A host sent no echo at all is critical, as if everything had been lost.
    QTest::newRow("no echo at all") << 0 << 0 << qint64(0) << "500,100%" << PluginCritical;
}

void TestQuorvelSweepFormats::hostState()
{
    QFETCH(int, attempts);
    QFETCH(int, failures);
    QFETCH(qint64, rttSum);
    QFETCH(QString, critical);
    QFETCH(TPluginState, state);

    TSweptHost host{"host", ""};
    host.Attempts = attempts;
    host.Failures = failures;
    host.RttSum = rttSum;
    // Both texts must parse, since the optionals are dereferenced; the warning is fixed at 100 ms
    // and 20 percent for every row.
    QCOMPARE(HostState(host, {*ThresholdOf("100,20%"), *ThresholdOf(critical)}), state);
}

void TestQuorvelSweepFormats::checkLine_data()
{
    QTest::addColumn<int>("hosts"); // the first ones of the fixed sweep
    QTest::addColumn<bool>("everyHostPinged");
    QTest::addColumn<TPluginState>("state");
    QTest::addColumn<QString>("line");

    // Each label quotes the host, with its apostrophe doubled and the equals sign turned into an
    // underscore. Round trips print in ms with three decimals and the thresholds, loss with its
    // thresholds and bounds of 0 and 100.
    const QString perfData =
        QStringLiteral("'192.0.2.1 rta'=2.000ms;100.000;500.000;0 '192.0.2.1 pl'=0%;20;60;0;100 "
                       "'flaky''s_host rta'=1.500ms;100.000;500.000;0 'flaky''s_host pl'=50%;20;60;0;100");
    // One host that did not answer makes the whole check critical. Hosts without an answer report
    // their round trip as U. Where two hosts tie at 100 percent loss, the earlier is named.
    QTest::newRow("the worst host is the state")
        << 4 << true << PluginCritical
        << QStringLiteral("PING CRITICAL - 2 of 4 hosts up, worst loss 100% (nowhere.invalid), worst RTA 2.000 ms "
                          "(192.0.2.1)|%1 'nowhere.invalid rta'=U;100.000;500.000;0 'nowhere.invalid pl'=100%;20;60;"
                          "0;100 '192.0.2.9 rta'=U;100.000;500.000;0 '192.0.2.9 pl'=100%;20;60;0;100\n")
               .arg(perfData);
    // Only half of one host's echoes was lost, and 50 percent lies between the warning and the
    // critical.
    QTest::newRow("answered and half answered")
        << 2 << true << PluginWarning
        << QStringLiteral("PING WARNING - 2 of 2 hosts up, worst loss 50% (flaky's=host), worst RTA 2.000 ms "
                          "(192.0.2.1)|%1\n")
               .arg(perfData);
    QTest::newRow("one host") << 1 << true << PluginOk
                              << QStringLiteral("PING OK - 1 of 1 hosts up, worst loss 0% (192.0.2.1), worst RTA "
                                                "2.000 ms (192.0.2.1)|'192.0.2.1 rta'=2.000ms;100.000;500.000;0 "
                                                "'192.0.2.1 pl'=0%;20;60;0;100\n");
    // Even with every host OK, a sweep that left hosts unpinged can only report unknown.
    QTest::newRow("hosts left unpinged") << 1 << false << PluginUnknown
                                         << QStringLiteral("PING UNKNOWN - 1 of 1 hosts up, worst loss 0% (192.0.2.1),"
                                                           " worst RTA 2.000 ms (192.0.2.1)|'192.0.2.1 rta'=2.000ms;"
                                                           "100.000;500.000;0 '192.0.2.1 pl'=0%;20;60;0;100\n");
    // With no hosts there is nothing to state, so the line carries no figures and no performance
    // data.
    QTest::newRow("no hosts") << 0 << true << PluginUnknown
                              << QStringLiteral("PING UNKNOWN - no echo sent (no hosts, or a count of 0)\n");
}

void TestQuorvelSweepFormats::checkLine()
{
    QFETCH(int, hosts);
    QFETCH(bool, everyHostPinged);
    QFETCH(TPluginState, state);
    QFETCH(QString, line);

    std::vector<TSweptHost> swept = FixedReport().Hosts;
    // Keeps the first hosts of the fixed sweep, so the order FixedReport gives decides what each
    // row sees.
    swept.resize(size_t(hosts));
    const TCheckResult result = CheckResult(swept, {*ThresholdOf("100,20%"), *ThresholdOf("500,60%")}, everyHostPinged);
    QCOMPARE(QString::fromStdString(result.Line), line);
    QCOMPARE(result.State, state);
}

// The tests need no GUI, so they run on a plain application object.
QTEST_GUILESS_MAIN(TestQuorvelSweepFormats)
#include "tst_quorvelsweepformats.moc"
