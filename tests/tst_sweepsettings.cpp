// What a sweep sends for settings that only a hand-edited control file, or
// a field confirmed unchecked, can give: the echoes of each host's worker,
// on the scripted echo platform.
#include "settings/MonitorSettings.h"
#include "sweep/SweepEngine.h"
#include "tests/support/ScriptedPlatform.h"

#include <QSignalSpy>
#include <QTest>

class TestSweepSettings : public QObject {
    Q_OBJECT

private slots:
    void extremeSettingsSentSanely_data();
    void extremeSettingsSentSanely();
};

void TestSweepSettings::extremeSettingsSentSanely_data()
{
    QTest::addColumn<int>("pingCount");
    QTest::addColumn<int>("pingTimeOut");
    QTest::addColumn<int>("pingSize");
    QTest::addColumn<int>("pingTTL");
    QTest::addColumn<int>("sends");
    QTest::addColumn<uint>("timeout"); // of each send
    QTest::addColumn<int>("requestSize");
    QTest::addColumn<int>("ttl");
    QTest::addColumn<int>("status"); // of each report

    QTest::newRow("defaults") << 1 << 2000 << 64 << 255 << 1 << 2000u << 64 << 255 << 0;
    QTest::newRow("a negative timeout waits for nothing") << 2 << -1 << 64 << 255 << 2 << 0u << 64 << 255 << 0;
    QTest::newRow("the smallest timeout waits for nothing") << 1 << INT32_MIN << 64 << 255 << 1 << 0u << 64 << 255 << 0;
    QTest::newRow("the largest timeout as it is")
        << 1 << INT32_MAX << 64 << 255 << 1 << uint(INT32_MAX) << 64 << 255 << 0;
    QTest::newRow("TTL 300 sends 44") << 1 << 2000 << 64 << 300 << 1 << 2000u << 64 << 44 << 0;
    QTest::newRow("TTL -1 sends 255") << 1 << 2000 << 64 << -1 << 1 << 2000u << 64 << 255 << 0;
    QTest::newRow("the smallest TTL sends 0") << 1 << 2000 << 64 << INT32_MIN << 1 << 2000u << 64 << 0 << 0;
    QTest::newRow("count 0 sends nothing") << 0 << 2000 << 64 << 255 << 0 << 0u << 0 << 0 << 0;
    QTest::newRow("the smallest count sends nothing") << INT32_MIN << 2000 << 64 << 255 << 0 << 0u << 0 << 0 << 0;
    QTest::newRow("the most IPv4 carries") << 1 << 2000 << 65507 << 255 << 1 << 2000u << 65507 << 255 << 0;
    QTest::newRow("the largest size is no request") << 2 << 2000 << INT32_MAX << 255 << 0 << 0u << 0 << 0 << 11011;
    QTest::newRow("the smallest size is no request") << 2 << 2000 << INT32_MIN << 255 << 0 << 0u << 0 << 0 << 11011;
}

// The settings are stored as given; the sweep sends what they ask for, with
// no wait of weeks for a negative timeout and only the low 8 bits of the TTL.
void TestSweepSettings::extremeSettingsSentSanely()
{
    QFETCH(int, pingCount);
    QFETCH(int, pingTimeOut);
    QFETCH(int, pingSize);
    QFETCH(int, pingTTL);
    QFETCH(int, sends);
    QFETCH(uint, timeout);
    QFETCH(int, requestSize);
    QFETCH(int, ttl);
    QFETCH(int, status);
    TMonitorSettings settings;
    settings.pingCount = pingCount;
    settings.pingWait = 0;
    settings.pingTimeOut = pingTimeOut;
    settings.pingSize = pingSize;
    settings.pingTTL = pingTTL;

    ScriptedPlatform platform;
    TSweepEngine engine;
    QList<int> statuses;
    connect(&engine, &TSweepEngine::replied, this,
            [&statuses](TPqICMP *, int32_t Status, const std::string &, int32_t, uint8_t) { statuses << Status; });
    QSignalSpy finished(&engine, &TSweepEngine::finished);
    engine.AddHost("10.0.0.1", 1, settings);
    engine.StartWorkers();
    QVERIFY(finished.wait());

    const auto sent = platform.Sends();
    QCOMPARE(int(sent.size()), sends);
    for (const ScriptedPlatform::Send &send : sent) {
        QCOMPARE(send.Timeout, timeout);
        QCOMPARE(int(send.RequestSize), requestSize);
        QCOMPARE(int(send.Ttl), ttl);
    }
    QCOMPARE(statuses, QList<int>(std::max(pingCount, 0), status));
}

QTEST_GUILESS_MAIN(TestSweepSettings)
#include "tst_sweepsettings.moc"
