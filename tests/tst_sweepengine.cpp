// The sweep engine on its own, without widgets, on the scripted echo
// platform: the order in which its signals arrive, when it frees what it
// built, and a stop in the middle of a sweep.
#include "settings/MonitorSettings.h"
#include "sweep/SweepEngine.h"
#include "sweep/SweepMailbox.h"
#include "tests/support/ScriptedPlatform.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <map>
#include <thread>

namespace {

TMonitorSettings Echoes(int32_t count)
{
    TMonitorSettings settings;
    settings.pingCount = count;
    settings.pingWait = 0;
    return settings;
}

// Every signal of an engine, in the order it arrived, as "reply ROW STATUS",
// "done ROW" and "finished".
class SignalLog {
public:
    explicit SignalLog(TSweepEngine &engine)
    {
        QObject::connect(&engine, &TSweepEngine::replied,
                         [this](TPqICMP *Sender, int32_t Status, const std::string &, int32_t, uint8_t) {
                             Entries << QStringLiteral("reply %1 %2").arg(RowOf.at(Sender)).arg(Status);
                         });
        QObject::connect(&engine, &TSweepEngine::workerDone,
                         [this](TPingThread *Sender) { Entries << QStringLiteral("done %1").arg(Sender->HostRow); });
        QObject::connect(&engine, &TSweepEngine::finished, [this] { Entries << QStringLiteral("finished"); });
    }

    std::map<const TPqICMP *, int> RowOf;
    QStringList Entries;
};

} // namespace

class TestSweepEngine : public QObject {
    Q_OBJECT

private slots:
    // Each worker's reports in order and before its completion; the end of
    // the sweep once, after the last completion.
    void signalsInOrder()
    {
        constexpr int Hosts = 8;
        ScriptedPlatform platform;
        TSweepEngine engine;
        SignalLog log(engine);
        QSignalSpy finished(&engine, &TSweepEngine::finished);
        for (int row = 1; row <= Hosts; ++row) {
            const std::string host = "10.0.0." + std::to_string(row);
            platform.Script(host, {ScriptedPlatform::Answer(), ScriptedPlatform::Failure(11010 + row % 2)});
            log.RowOf[engine.AddHost(host, row, Echoes(2))] = row;
        }
        QVERIFY(engine.Running());
        engine.StartWorkers();
        QVERIFY(finished.wait());

        QCOMPARE(log.Entries.size(), Hosts * 3 + 1);
        for (int row = 1; row <= Hosts; ++row) {
            const QStringList own = log.Entries.filter(QRegularExpression(QStringLiteral("^\\w+ %1\\b").arg(row)));
            QCOMPARE(own, (QStringList{QStringLiteral("reply %1 0").arg(row),
                                       QStringLiteral("reply %1 %2").arg(row).arg(11010 + row % 2),
                                       QStringLiteral("done %1").arg(row)}));
        }
        QCOMPARE(log.Entries.last(), QStringLiteral("finished"));
        QVERIFY(!engine.Running());
        QCOMPARE(platform.OpenHandles(), 0);
    }

    // A component released while its worker runs stays until that worker
    // has completed; one whose worker has ended goes at once.
    void releaseWaitsForTheWorker()
    {
        ScriptedPlatform platform;
        TSweepEngine engine;
        QSignalSpy finished(&engine, &TSweepEngine::finished);
        QPointer<TPqICMP> running = engine.AddHost("10.0.0.1", 1, Echoes(1));
        platform.Hold();
        engine.StartWorkers();
        QTRY_COMPARE(platform.Sends().size(), size_t{1});
        engine.Release(running);
        QCoreApplication::processEvents();
        QVERIFY(running);

        platform.Release();
        QVERIFY(finished.wait());
        QVERIFY(!running);

        QPointer<TPqICMP> ended = engine.AddHost("10.0.0.2", 1, Echoes(1));
        engine.StartWorkers();
        QVERIFY(finished.wait());
        QVERIFY(ended);
        engine.Release(ended);
        QVERIFY(!ended);
    }

    // A stop ends every worker in the middle of its echo and joins it at
    // once; no signal follows, for the sweep is not over but abandoned.
    void stopMidSweep()
    {
        constexpr int Hosts = 32;
        ScriptedPlatform platform;
        TSweepEngine engine;
        SignalLog log(engine);
        for (int row = 1; row <= Hosts; ++row)
            log.RowOf[engine.AddHost("10.0.1." + std::to_string(row), row, Echoes(3))] = row;
        platform.Hold();
        engine.StartWorkers();
        QTRY_COMPARE(platform.Sends().size(), size_t{Hosts});
        engine.Stop();
        QVERIFY(!engine.Running());
        QCoreApplication::processEvents();
        QCOMPARE(log.Entries, QStringList{});
        QCOMPARE(platform.OpenHandles(), 0);
        QCOMPARE(platform.Sends().size(), size_t{Hosts});
    }

    void floodTakenInTurns_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::newRow("to its end") << false;
        QTest::newRow("stopped while the worker waits for room") << true;
    }

    // A worker that reports without pause, faster than its reports are
    // taken: they reach the engine's thread a few milliseconds at a time,
    // between which its event loop runs other events, and the worker waits
    // while the queue is full. Every report arrives, in order; a stop ends
    // the wait at once.
    void floodTakenInTurns()
    {
        QFETCH(bool, stopped);
        constexpr int Reports = 20 * int{TSweepMailbox::Capacity};
        const auto statusOf = [](int report) { return 11001 + report % 22; };
        ScriptedPlatform platform;
        std::vector<ScriptedPlatform::Outcome> outcomes;
        for (int report = 0; report < Reports; ++report)
            outcomes.push_back(ScriptedPlatform::Failure(statusOf(report)));
        platform.Script("10.0.0.1", outcomes);
        TSweepEngine engine;
        const auto *mailbox = engine.findChild<TSweepMailbox *>();
        engine.AddHost("10.0.0.1", 1, Echoes(Reports));

        QEventLoop loop;
        int delivered = 0;
        int firstOutOfOrder = -1;
        size_t mostQueued = 0;
        int deliveredAtTimer = -1;
        bool done = false;
        QObject::connect(&engine, &TSweepEngine::replied,
                         [&](TPqICMP *, int32_t Status, const std::string &, int32_t, uint8_t) {
                             if (Status != statusOf(delivered) && firstOutOfOrder < 0)
                                 firstOutOfOrder = delivered;
                             if (++delivered == 1)
                                 QTimer::singleShot(0, &loop, [&] {
                                     deliveredAtTimer = delivered;
                                     if (stopped)
                                         loop.quit();
                                 });
                             mostQueued = std::max(mostQueued, mailbox->Queued());
                             // The window is always behind: the next report is in before this
                             // one is done with.
                             while (delivered < Reports && mailbox->Queued() == 0)
                                 std::this_thread::yield();
                         });
        QObject::connect(&engine, &TSweepEngine::workerDone, [&] { done = delivered == Reports; });
        QObject::connect(&engine, &TSweepEngine::finished, &loop, &QEventLoop::quit);
        engine.StartWorkers();
        loop.exec();

        qInfo("%d of %d reports delivered when a timer of the engine's thread fired", deliveredAtTimer, Reports);
        QVERIFY(deliveredAtTimer > 0 && deliveredAtTimer < Reports);
        QVERIFY(mostQueued <= TSweepMailbox::Capacity);
        if (stopped) {
            // With no more taken, the worker fills the queue, sends one more
            // echo and waits with its report for room.
            const size_t full = static_cast<size_t>(delivered) + TSweepMailbox::Capacity + 1;
            while (platform.Sends().size() < full)
                std::this_thread::yield();
            QCOMPARE(mailbox->Queued(), TSweepMailbox::Capacity);
            QCOMPARE(platform.Sends().size(), full);
            QElapsedTimer stopping;
            stopping.start();
            engine.Stop();
            qInfo("stopped in %lld ms", stopping.elapsed());
            QCOMPARE(mailbox->Queued(), size_t{0});
            QVERIFY(!engine.Running());
            QCOMPARE(platform.OpenHandles(), 0);
        } else {
            QCOMPARE(delivered, Reports);
            QCOMPARE(firstOutOfOrder, -1);
            QVERIFY(done);
        }
    }
};

QTEST_GUILESS_MAIN(TestSweepEngine)
#include "tst_sweepengine.moc"
