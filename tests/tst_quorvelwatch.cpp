// quorvel-sweep --watch as a process of its own in the lab's client: a line
// and a command run per change of a host, the exposition served by Debian's
// node exporter, a textfile it cannot write, and a termination signal that
// ends it cleanly at once, even with an echo in flight.
#include "platform/text/Cp932.h"
#include "settings/ControlFile.h"
#include "tests/support/ControlFileText.h"
#include "tests/support/NetnsLab.h"
#include "tests/support/NftRule.h"
#include "tests/support/NodeExporter.h"
#include "tests/support/ProcessStatus.h"
#include "tests/support/ProgramProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/stat.h>

namespace {

// Generous for any machine: sweeps here take a second or less.
constexpr int DeadlineMs = 30000;
// Far below the 30 s an unanswered echo below waits, so an end within it
// is the signal's doing.
constexpr int StopBoundMs = 5000;

const QString Exposition = QStringLiteral("quorvel.prom");
// Code page 932 in the file, UTF-8 in every output.
const QString Note = QStringLiteral("本社　サーバ～");

QByteArray ControlFileOf(const QList<QStringList> &hostsAndNotes, int32_t timeoutMs)
{
    TControlFileContent content;
    content.Settings.pingCount = 1;
    content.Settings.pingWait = 0;
    content.Settings.pingTimeOut = timeoutMs;
    for (const QStringList &host : hostsAndNotes)
        content.Hosts.push_back({platform::ToCp932(host[0]), platform::ToCp932(host.value(1))});
    return WrittenText(content);
}

QList<QByteArray> Lines(const QByteArray &text)
{
    QList<QByteArray> lines = text.split('\n');
    lines.removeLast();
    return lines;
}

// When the file was last put in place; nothing while there is none.
std::optional<qint64> ReplacedAt(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return static_cast<qint64>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}

// Waits until the file has been put in place this many times more: as many
// sweeps ended.
bool WaitForSweeps(const QString &path, int sweeps)
{
    std::optional<qint64> last = ReplacedAt(path);
    int seen = 0;
    return QTest::qWaitFor(
        [&] {
            const std::optional<qint64> now = ReplacedAt(path);
            if (now && now != last)
                ++seen;
            last = now;
            return seen >= sweeps;
        },
        DeadlineMs);
}

const QRegularExpression EventTimePattern(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"));

// An event line with its time masked, and the time it gave; a JSON line is
// parsed back and written again, its keys in order.
QString Masked(const QByteArray &line, QString &time)
{
    const QJsonDocument json = QJsonDocument::fromJson(line);
    if (json.isObject()) {
        QJsonObject event = json.object();
        time = event.value("time").toString();
        event["time"] = "TIME";
        return QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact));
    }
    QStringList fields = QString::fromUtf8(line).split('\t');
    time = fields.value(0);
    fields[0] = "TIME";
    return fields.join('\t');
}

// The QUORVEL_ variables of each finished run of the command below, by run.
QList<QStringList> Runs(const QString &directory)
{
    QList<QStringList> runs;
    for (const QString &name : QDir(directory).entryList({"*.run"}, QDir::Files, QDir::Time | QDir::Reversed)) {
        QFile file(QDir(directory).filePath(name));
        runs << (file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                                : QStringList{"unreadable"});
    }
    return runs;
}

// Writes the run's variables to a file of its own, whole before its name
// ends in .run.
QString RecordingCommand(const QString &directory)
{
    return QStringLiteral(
               "f=$(mktemp '%1/env.XXXXXX') && env | grep '^QUORVEL_' | sort > \"$f\" && mv \"$f\" \"$f.run\"")
        .arg(directory);
}

} // namespace

class TestQuorvelWatch : public QObject {
    Q_OBJECT

    NetnsLab Lab;
    QString LabUnavailable;
    QTemporaryDir Runtime;
    QTemporaryDir Directory;

    // Starts quorvel-sweep in the client with the control file; what failed,
    // or empty text.
    QString StartWatch(ProgramProcess &watch, const QByteArray &controlFile, const QStringList &arguments)
    {
        QFile file(Directory.filePath(ControlFile));
        if (!file.open(QIODevice::WriteOnly) || file.write(controlFile) != controlFile.size() || !file.flush())
            return "cannot write " + file.fileName();
        return watch.Start(Lab.InClient(QStringList{QStringLiteral(QUORVEL_SWEEP_PROGRAM)} + arguments),
                           Directory.path(), ProgramEnvironment(Runtime.path()));
    }

    QString Path(const QString &name) const { return Directory.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(QFileInfo(QStringLiteral(QUORVEL_SWEEP_PROGRAM)).isExecutable());
        QVERIFY(Runtime.isValid());
        LabUnavailable = NetnsLab::Unavailable();
        if (LabUnavailable.isEmpty())
            LabUnavailable = Lab.Build(2);
        if (LabUnavailable.isEmpty())
            LabUnavailable = Lab.SelectSocketKind(NetnsLab::SocketKind::Raw);
    }
    void init()
    {
        if (!LabUnavailable.isEmpty())
            QSKIP(qPrintable("no network namespaces for the lab: " + LabUnavailable));
        QVERIFY(Directory.isValid());
    }
    void cleanup()
    {
        QDir directory(Directory.path());
        directory.removeRecursively();
        directory.mkpath(".");
    }
    void cleanupTestCase() { Lab.Remove(); }

    void hostGoesDownAndUp_data();
    void hostGoesDownAndUp();
    void stopped_data();
    void stopped();
    void exporterServes();
    void textfileFailureSaidOnce();
};

void TestQuorvelWatch::hostGoesDownAndUp_data()
{
    QTest::addColumn<QStringList>("format");
    QTest::addColumn<QString>("down");
    QTest::addColumn<QString>("up");

    const QString host = NetnsLab::HostAddress(NetnsLab::AnsweringHost, 1);
    QTest::newRow("text") << QStringList{} << "TIME\t" + host + "\t" + Note + "\tup → down"
                          << "TIME\t" + host + "\t" + Note + "\tdown → up";
    QTest::newRow("JSON lines") << QStringList{"--format", "json"}
                                << R"({"host":")" + host + R"(","new":"down","note":")" + Note +
                                       R"(","old":"up","row":2,"time":"TIME"})"
                                << R"({"host":")" + host + R"(","new":"up","note":")" + Note +
                                       R"(","old":"down","row":2,"time":"TIME"})";
}

// One echo a sweep, so that a host is up or down and never half way.
void TestQuorvelWatch::hostGoesDownAndUp()
{
    QFETCH(QStringList, format);
    QFETCH(QString, down);
    QFETCH(QString, up);

    const QString silenced = NetnsLab::HostAddress(NetnsLab::AnsweringHost, 1);
    const QByteArray controlFile = ControlFileOf({{NetnsLab::AnsweringHost, "steady"}, {silenced, Note}}, 500);
    NftRule rule(Lab, silenced);
    QDir().mkpath(Path("runs"));
    ProgramProcess watch;
    QCOMPARE(StartWatch(
                 watch, controlFile,
                 QStringList{"--watch", "1", "--textfile", Exposition, "--on-change", RecordingCommand(Path("runs"))} +
                     format),
             QString());
    // The baseline: no change yet.
    QVERIFY2(QTest::qWaitFor([&] { return QFileInfo::exists(Path(Exposition)); }, DeadlineMs),
             qPrintable(watch.Account()));
    QCOMPARE(watch.Out(), QByteArray());

    QCOMPARE(rule.TurnOn(), QString());
    QVERIFY2(QTest::qWaitFor([&] { return !watch.Out().isEmpty(); }, DeadlineMs), qPrintable(watch.Account()));
    QVERIFY2(QTest::qWaitFor([&] { return !Runs(Path("runs")).isEmpty(); }, DeadlineMs), qPrintable(watch.Account()));
    // Later sweeps find it down again: no change.
    QVERIFY2(WaitForSweeps(Path(Exposition), 2), qPrintable(watch.Account()));
    QCOMPARE(rule.TurnOff(), QString());
    QVERIFY2(QTest::qWaitFor([&] { return Lines(watch.Out()).size() >= 2; }, DeadlineMs), qPrintable(watch.Account()));
    QVERIFY2(QTest::qWaitFor([&] { return Runs(Path("runs")).size() >= 2; }, DeadlineMs), qPrintable(watch.Account()));
    QVERIFY2(WaitForSweeps(Path(Exposition), 2), qPrintable(watch.Account()));
    QVERIFY(watch.Send(SIGTERM));
    QVERIFY2(watch.WaitForEnd(DeadlineMs), qPrintable(watch.Account()));

    const QList<QByteArray> lines = Lines(watch.Out());
    QCOMPARE(lines.size(), 2);
    QStringList times(2);
    QCOMPARE(Masked(lines[0], times[0]), down);
    QCOMPARE(Masked(lines[1], times[1]), up);
    const QList<QStringList> runs = Runs(Path("runs"));
    QCOMPARE(runs.size(), 2);
    for (int run = 0; run < 2; ++run) {
        QVERIFY2(EventTimePattern.match(times[run]).hasMatch(), qPrintable(times[run]));
        QCOMPARE(runs[run],
                 (QStringList{"QUORVEL_HOST=" + silenced, "QUORVEL_NEW_STATE=" + QString(run ? "up" : "down"),
                              "QUORVEL_NOTE=" + Note, "QUORVEL_OLD_STATE=" + QString(run ? "down" : "up"),
                              "QUORVEL_ROW=2", "QUORVEL_TIME=" + times[run]}));
    }
    QCOMPARE(watch.Ending(), QStringLiteral("exit status 0"));
    QCOMPARE(watch.Err(), QByteArray());
}

void TestQuorvelWatch::stopped_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("afterSweep");

    // The echo would wait 30 s for its answer.
    QTest::newRow("SIGTERM, an echo in flight") << SIGTERM << NetnsLab::MutedHost << false;
    QTest::newRow("SIGINT, an echo in flight") << SIGINT << NetnsLab::MutedHost << false;
    QTest::newRow("SIGHUP, an echo in flight") << SIGHUP << NetnsLab::MutedHost << false;
    // The next sweep would start in an hour.
    QTest::newRow("SIGTERM, waiting for the next sweep") << SIGTERM << NetnsLab::AnsweringHost << true;
}

void TestQuorvelWatch::stopped()
{
    QFETCH(int, signal);
    QFETCH(QString, host);
    QFETCH(bool, afterSweep);

    ProgramProcess watch;
    QCOMPARE(StartWatch(watch, ControlFileOf({{host, Note}}, 30000),
                        {"--watch", "3600", "--textfile", Exposition, "--on-change", "true"}),
             QString());
    // After the first sweep has put its exposition in place, or while the
    // host's worker runs beside the main thread, its echo under way.
    const auto ready = [&] {
        return afterSweep ? QFileInfo::exists(Path(Exposition)) : StatusField(watch.Id(), "Threads").toInt() > 1;
    };
    QVERIFY2(QTest::qWaitFor(ready, DeadlineMs), qPrintable(watch.Account()));
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    QVERIFY(watch.Send(signal));
    QVERIFY2(watch.WaitForEnd(StopBoundMs), qPrintable(watch.Account()));
    qInfo("the watch ended %lld ms after the signal", sinceSignal.elapsed());

    QCOMPARE(watch.Ending(), QStringLiteral("exit status 0"));
    QCOMPARE(watch.Out(), QByteArray());
    QCOMPARE(watch.Err(), QByteArray());
    // Nothing half written: no temporary file, and the exposition only of a
    // sweep that ended.
    QStringList entries{ControlFile};
    if (afterSweep)
        entries << Exposition;
    entries.sort();
    QCOMPARE(QDir(Directory.path()).entryList(QDir::Files | QDir::Hidden), entries);
    if (afterSweep) {
        QFile file(Path(Exposition));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains(
            QStringLiteral("\nquorvel_up{host=\"%1\",note=\"%2\"} 1\n").arg(host, Note).toUtf8()));
    }
}

void TestQuorvelWatch::exporterServes()
{
    if (NodeExporter::Program().isEmpty())
        QSKIP("prometheus-node-exporter is not installed");
    NodeExporter exporter;
    QCOMPARE(exporter.Start(Directory.path(), DeadlineMs), QString());
    ProgramProcess watch;
    QCOMPARE(StartWatch(watch, ControlFileOf({{NetnsLab::AnsweringHost, Note}, {NetnsLab::MutedHost, "silent"}}, 500),
                        {"--watch", "1", "--textfile", Exposition}),
             QString());

    const QList<QByteArray> expected{
        "quorvel_up{host=\"" + NetnsLab::AnsweringHost.toUtf8() + "\",note=\"" + Note.toUtf8() + "\"} 1",
        "quorvel_up{host=\"" + NetnsLab::MutedHost.toUtf8() + "\",note=\"silent\"} 0", "node_textfile_scrape_error 0"};
    QByteArray body;
    QString fetched;
    const auto served = [&] {
        fetched = exporter.FetchMetrics(body, DeadlineMs);
        const QList<QByteArray> lines = body.split('\n');
        return fetched.isEmpty() && std::all_of(expected.begin(), expected.end(),
                                                [&](const QByteArray &line) { return lines.contains(line); });
    };
    QVERIFY2(QTest::qWaitFor(served, DeadlineMs), qPrintable(fetched + '\n' + body + '\n' + watch.Account()));
    QVERIFY(watch.Send(SIGTERM));
    QVERIFY2(watch.WaitForEnd(DeadlineMs), qPrintable(watch.Account()));
    QCOMPARE(watch.Ending(), QStringLiteral("exit status 0"));
}

// The alternating host flips between up and down at every sweep: a line
// each, by which the test counts sweeps.
void TestQuorvelWatch::textfileFailureSaidOnce()
{
    QCOMPARE(Lab.RestartAlternation(), QString());
    const QString textfile = Path("missing/" + Exposition);
    ProgramProcess watch;
    QCOMPARE(StartWatch(watch, ControlFileOf({{NetnsLab::AlternatingHost, Note}}, 500),
                        {"--watch", "1", "--textfile", textfile}),
             QString());
    QVERIFY2(QTest::qWaitFor([&] { return Lines(watch.Out()).size() >= 3; }, DeadlineMs), qPrintable(watch.Account()));
    const QList<QByteArray> said = Lines(watch.Err());
    QCOMPARE(said.size(), 1);
    QVERIFY2(said[0].contains(QFile::encodeName(textfile)), said[0].constData());

    // The watch goes on, and writes once it can.
    QVERIFY(QDir().mkpath(Path("missing")));
    QVERIFY2(QTest::qWaitFor([&] { return QFileInfo::exists(textfile); }, DeadlineMs), qPrintable(watch.Account()));
    QVERIFY(watch.Send(SIGTERM));
    QVERIFY2(watch.WaitForEnd(DeadlineMs), qPrintable(watch.Account()));
    QCOMPARE(watch.Ending(), QStringLiteral("exit status 0"));
    QCOMPARE(Lines(watch.Err()), said);
}

QTEST_GUILESS_MAIN(TestQuorvelWatch)
#include "tst_quorvelwatch.moc"
