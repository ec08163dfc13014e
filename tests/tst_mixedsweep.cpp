// One sweep through the main window over hosts in network namespaces, on
// real ICMP: a quarter of the rows answer, a quarter never answer, a quarter
// are unreachable through the router and a quarter drop every other echo.
#include "monitor/main.h"
#include "platform/app/Application.h"
#include "settings/MonitorSettings.h"
#include "tests/support/NetnsLab.h"
#include "tests/support/WindowDriver.h"

#include <QPushButton>
#include <QTest>
#include <chrono>

namespace {

constexpr int AddressesPerKind = MaxHosts / 4;
constexpr int Echoes = 3;
// Long enough that a loaded machine still reads each answer in time.
constexpr int Timeout = 1000;
constexpr int Wait = 100;

// The rows take the four kinds in turn, so every row has rows of the other
// kinds next to it.
struct Kind {
    QString FirstAddress;
    int Answered;
    QString LastStatus; // empty: the last echo was answered, and the row shows its host
};

const Kind Kinds[] = {
    {NetnsLab::AnsweringHost, Echoes, {}},
    {NetnsLab::MutedHost, 0, QStringLiteral("Request timed out")},
    {NetnsLab::UnreachableHost, 0, QStringLiteral("Destination host unreachable")},
    // Each alternating address counts its own echoes: dropped, answered,
    // dropped.
    {NetnsLab::AlternatingHost, 1, QStringLiteral("Request timed out")},
};

const Kind &KindOfRow(int row) { return Kinds[(row - 1) % 4]; }

QString HostOfRow(int row) { return NetnsLab::HostAddress(KindOfRow(row).FirstAddress, (row - 1) / 4); }

// A row's success, attempt and message cells.
QString Expected(int row)
{
    const Kind &kind = KindOfRow(row);
    return QStringLiteral("%1 %2 %3")
        .arg(kind.Answered)
        .arg(Echoes)
        .arg(kind.LastStatus.isEmpty() ? HostOfRow(row) : kind.LastStatus);
}

} // namespace

class TestMixedSweep : public QObject {
    Q_OBJECT

    NetnsLab Lab;

private slots:
    void initTestCase()
    {
        if (!Lab.BuildForTest(AddressesPerKind))
            return;
        // Raw sockets, each of which sees every error the router sends: the
        // harder case for keeping the rows apart.
        const QString failure = Lab.SelectSocketKind(NetnsLab::SocketKind::Raw);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        platform::Application::StartRecording();
    }

    void cleanupTestCase() { Lab.Remove(); }

    void everyRowExact()
    {
        MonitorSettings = TMonitorSettings{};
        MonitorSettings.pingCount = Echoes;
        MonitorSettings.pingTimeOut = Timeout;
        MonitorSettings.pingWait = Wait;
        TMainForm form;
        QStringList hosts;
        for (int row = 1; row <= MaxHosts; ++row)
            hosts << HostOfRow(row);
        SetHosts(form, hosts);

        // The workers open their sockets in the namespace of the thread that
        // starts them, the UI thread, which starts the last of them only
        // after the click has returned.
        QString failure = Lab.EnterClient();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const auto started = std::chrono::steady_clock::now();
        form.RetrieveBtn->click();
        QCOMPARE(form.PendingCount, MaxHosts);
        QVERIFY(WaitForSweepEnd(form, FullSweepTimeoutMs));
        const auto took = std::chrono::steady_clock::now() - started;
        failure = Lab.LeaveClient();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
        constexpr int SlowestRowMs = Echoes * (Timeout + Wait); // a muted host
        qInfo("%d rows swept in %lld ms; the slowest row, a muted host, needs %d ms", MaxHosts,
              static_cast<long long>(tookMs), SlowestRowMs);
        // Rows taken even sixteen at a time would need sixteen times as long;
        // the margin is for starting 256 threads on a slow machine.
        QVERIFY2(tookMs < 3 * SlowestRowMs, "the rows were not swept at the same time");

        // Every wrong row is listed: a failure message would cut the list short.
        int wrong = 0;
        for (int row = 1; row <= MaxHosts; ++row) {
            const QString shown = RowCells(form, row, SuccessColumn, MessageColumn).join(' ');
            if (shown == Expected(row))
                continue;
            ++wrong;
            qWarning("row %d (%s): %s, not %s", row, qPrintable(HostOfRow(row)), qPrintable(shown),
                     qPrintable(Expected(row)));
        }
        QVERIFY2(wrong == 0, qPrintable(QStringLiteral("%1 rows are not as they should be").arg(wrong)));
        QVERIFY(platform::Application::Messages().isEmpty());
    }
};

QTEST_MAIN(TestMixedSweep)
#include "tst_mixedsweep.moc"
