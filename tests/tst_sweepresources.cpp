// A sweep of 256 loopback hosts under a user's thread limit or a descriptor
// limit, in the window and in quorvel-sweep, each a process of its own: the
// sweep ends, the hosts there was room for are pinged, and one message says
// why the others were not; no abort, no hang. The processes run as nobody,
// since RLIMIT_NPROC does not bind root, in a network namespace of their own
// whose datagram ICMP sockets admit every group.
#include "app/sweep/SweepTable.h"
#include "settings/ControlFile.h"
#include "sweep/HostTable.h"
#include "tests/support/LoopbackHosts.h"
#include "tests/support/Nobody.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <map>

namespace {

// Far more than a sweep of one echo and a second's pause takes, sanitized.
constexpr int ProcessTimeLimitMs = 120000;

// Limits for nobody: a thread limit that stops a sweep's workers part-way,
// and a descriptor limit below the two a worker holds times 256.
const QString ThreadLimit = "--nproc=60";
const QString DescriptorLimit = "--nofile=400";

const QString ThreadMessage = "スレッド数の上限 (ulimit -u) に達したため、%1 件のホストに ping できませんでした。";
const QString DescriptorMessage =
    "開けるファイル数の上限 (ulimit -n) に達したため、%1 件のホストに ping できませんでした。";

struct Outcome {
    int Status = -1;
    QString Out;
    QString Err;
};

// Runs the command as nobody under the limit, in a network namespace with
// ping sockets, and waits for it; a process that hangs is killed and fails
// the test. Returns empty text, or why the test is skipped.
QString RunLimited(const QString &limit, const QStringList &command, const QString &directory, Outcome &outcome)
{
    for (const QString tool : {"setpriv", "prlimit", "unshare"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return tool + " is not installed";
    QStringList limited{"prlimit"};
    if (!limit.isEmpty())
        limited << limit;
    limited << "--" << command;
    const QStringList arguments = QStringList{WITH_PING_SOCKETS} + AsNobody(limited);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(directory);
    process.start("sh", arguments);
    if (!process.waitForFinished(ProcessTimeLimitMs)) {
        process.kill();
        process.waitForFinished();
        outcome.Err = QString("killed after %1 ms; its standard error:\n").arg(ProcessTimeLimitMs) +
                      QString::fromUtf8(process.readAllStandardError());
        return {};
    }
    outcome.Err = QString::fromUtf8(process.readAllStandardError());
    outcome.Out = QString::fromUtf8(process.readAllStandardOutput());
    if (process.exitStatus() != QProcess::NormalExit)
        return {};
    // with-ping-sockets.sh says why it skips on standard output.
    if (process.exitCode() == 77)
        return outcome.Out.trimmed();
    outcome.Status = process.exitCode();
    return {};
}

// limited_sweep's "name value" lines.
std::map<QString, QStringList> Seen(const QString &out)
{
    std::map<QString, QStringList> seen;
    for (const QString &line : out.split('\n', Qt::SkipEmptyParts))
        seen[line.section(' ', 0, 0)] << line.section(' ', 1);
    return seen;
}

int Number(const std::map<QString, QStringList> &seen, const QString &name)
{
    const auto found = seen.find(name);
    return found == seen.end() ? -1 : found->second.value(0).toInt();
}

} // namespace

class TestSweepResources : public QObject {
    Q_OBJECT

private slots:
    void windowUnderLimit_data();
    void windowUnderLimit();
    void commandUnderThreadLimit();
};

void TestSweepResources::windowUnderLimit_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("message"); // for the hosts not pinged; empty: every host pinged

    QTest::newRow("no lower limit") << QString() << QString();
    QTest::newRow("60 threads") << ThreadLimit << ThreadMessage;
    QTest::newRow("400 descriptors") << DescriptorLimit << DescriptorMessage;
}

void TestSweepResources::windowUnderLimit()
{
    QFETCH(QString, limit);
    QFETCH(QString, message);

    NobodysDirectory scratch;
    Outcome outcome;
    if (const QString skip = RunLimited(limit, {LIMITED_SWEEP_PROGRAM}, scratch.Path(), outcome); !skip.isEmpty())
        QSKIP(qPrintable(skip));
    QVERIFY2(outcome.Status == 0, qPrintable(outcome.Err));

    const auto seen = Seen(outcome.Out);
    QCOMPARE(seen.at("ended"), QStringList{"1"});
    QCOMPARE(seen.at("reload"), QStringList{"1"});
    const int pinged = Number(seen, "pinged");
    const int notPinged = Number(seen, "not-pinged");
    const int before = Number(seen, "descriptors-before");
    const int pausing = Number(seen, "descriptors-pausing");
    qInfo("%d hosts pinged, %d not; %d descriptors before the sweep, %d while its workers paused", pinged, notPinged,
          before, pausing);
    QCOMPARE(pinged + notPinged, MaxHosts);
    const QStringList messages = seen.count("message") ? seen.at("message") : QStringList{};
    if (message.isEmpty()) {
        QCOMPARE(notPinged, 0);
        QCOMPARE(messages, QStringList{});
    } else {
        QVERIFY(pinged > 0);
        QVERIFY(notPinged > 0);
        QCOMPARE(messages, QStringList{"error: " + message.arg(notPinged) + "."});
    }
    // Two a worker, its ICMP socket and its thread's eventfd, and a few the
    // window may open meanwhile (the stop signal's eventfd, a font).
    QVERIFY(pausing - before <= 2 * pinged + 4);
}

void TestSweepResources::commandUnderThreadLimit()
{
    TControlFileContent content;
    content.Settings.pingCount = 1;
    content.Settings.pingWait = 1000;
    for (int slot = 0; slot < MaxHosts; ++slot)
        content.Hosts.push_back({LoopbackHost(slot), {}});
    NobodysDirectory scratch;
    QFile file(scratch.FilePath(ControlFile));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(QByteArray::fromStdString(ControlFileLines(content).Text())) > 0);
    file.close();

    Outcome outcome;
    if (const QString skip = RunLimited(ThreadLimit, {QUORVEL_SWEEP_PROGRAM}, scratch.Path(), outcome); !skip.isEmpty())
        QSKIP(qPrintable(skip));

    QStringList lines = outcome.Out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), MaxHosts + 1);
    lines.removeFirst();
    int notPinged = 0;
    for (int slot = 0; slot < MaxHosts; ++slot) {
        const QString host = QString::fromStdString(LoopbackHost(slot));
        const QStringList pinged{"1", "1", host, host, {}};
        const QStringList never{"0", "0", "Ping!", host, {}};
        const QStringList cells = lines[slot].split('\t');
        QVERIFY2(cells == pinged || cells == never, qPrintable(lines[slot]));
        notPinged += cells == never;
    }
    qInfo("%d of %d hosts pinged", MaxHosts - notPinged, MaxHosts);
    QVERIFY(notPinged > 0 && notPinged < MaxHosts);
    QCOMPARE(outcome.Err, ThreadMessage.arg(notPinged) + ".\n");
    QCOMPARE(outcome.Status, static_cast<int>(SweepCannotRun));
}

QTEST_GUILESS_MAIN(TestSweepResources)
#include "tst_sweepresources.moc"
