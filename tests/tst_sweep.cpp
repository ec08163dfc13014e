// The sweep on the scripted echo platform: exact cells and counters.
#include "echo/PqICMP.h"
#include "monitor/main.h"
#include "platform/app/Application.h"
#include "settings/MonitorSettings.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/WindowDriver.h"

#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <sys/resource.h>

using Script = std::function<void(ScriptedPlatform &)>;
using Rows = QList<QStringList>;
// Registers the script type so a std::function can serve as a data column of the outcomes table.
Q_DECLARE_METATYPE(Script)

namespace {

// Calls back when a widget becomes enabled.
class EnabledWatch : public QObject {
public:
    // The filter sees the EnabledChange event as it is delivered, so the callback runs at the very
    // moment the widget turns enabled, before any later event is handled.
    EnabledWatch(QWidget *widget, std::function<void()> onEnabled) : Widget(widget), OnEnabled(std::move(onEnabled))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == Widget && event->type() == QEvent::EnabledChange && Widget->isEnabled())
            OnEnabled();
        // Returning false lets the event go on to the widget unchanged.
        return false;
    }

private:
    QWidget *Widget;
    std::function<void()> OnEnabled;
};

using Outcome = ScriptedPlatform::Outcome;
const Outcome Answered = ScriptedPlatform::Answer();
// Status 11010 is the one the expected rows below show as "Request timed out".
const Outcome TimedOut = ScriptedPlatform::Failure(11010);

} // namespace

class TestSweep : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test: the shared settings are reset so no test inherits another's values,
    // a pingWait of 0 lets workers go on without pause, and recording starts so Messages() holds
    // only this test's messages.
    void init()
    {
        MonitorSettings = TMonitorSettings{};
        MonitorSettings.pingWait = 0;
        platform::Application::StartRecording();
    }
    void cleanup() { platform::Application::StopRecording(); }

    void outcomes_data();
    void outcomes();
    void noHostRows();
    void settingsReachComponents();
    void failedComponentEndsSweep_data();
    void failedComponentEndsSweep();
    void timerTickDuringSweep();
    void focusReturnsOnlyToActiveWindow();
    void workerEndedByExceptionStillCompletes();
    void reportsAppliedInOrderBeforeCompletion();
    void earlierComponentsReleased();
    void closingMidSweep();
    void workersWithoutRoomNotStarted();
};

void TestSweep::outcomes_data()
{
    QTest::addColumn<int>("pingCount");
    QTest::addColumn<QStringList>("hosts");
    QTest::addColumn<Script>("script");
    QTest::addColumn<Rows>("expected"); // success, results, message, host

    // A host with no script answers every echo, as the first row shows with 3 of 3; a name with no
    // script does not resolve.
    const Script none = [](ScriptedPlatform &) {};
    QTest::newRow("3 of 3 answered") << 3 << QStringList{"10.0.0.1"} << none
                                     << Rows{{"3", "3", "10.0.0.1", "10.0.0.1"}};
    QTest::newRow("answered, timed out, answered") << 3 << QStringList{"10.0.0.1"} << Script([](ScriptedPlatform &p) {
        p.Script("10.0.0.1", {Answered, TimedOut, Answered});
    }) << Rows{{"2", "3", "10.0.0.1", "10.0.0.1"}};
    // Same counts as the row above, but the message column follows only the last echo: a timeout
    // at the end replaces the address.
    QTest::newRow("answered, answered, timed out") << 3 << QStringList{"10.0.0.1"} << Script([](ScriptedPlatform &p) {
        p.Script("10.0.0.1", {Answered, Answered, TimedOut});
    }) << Rows{{"2", "3", "Request timed out", "10.0.0.1"}};
    QTest::newRow("name that cannot be resolved")
        << 2 << QStringList{"nowhere"} << none << Rows{{"0", "2", "Unknown host", "nowhere"}};
    QTest::newRow("status outside the text table counts as answered")
        << 1 << QStringList{"10.0.0.1"}
        << Script([](ScriptedPlatform &p) { p.Script("10.0.0.1", {ScriptedPlatform::ErrorFrom(10060, "10.0.0.9")}); })
        << Rows{{"1", "1", "10.0.0.9", "10.0.0.1"}};
    // With a count of 0 no echo is sent, so every row keeps 0 of 0 and its "Ping!" message.
    QTest::newRow("no echoes") << 0 << QStringList{"10.0.0.1", "10.0.0.2"} << none
                               << Rows{{"0", "0", "Ping!", "10.0.0.1"}, {"0", "0", "Ping!", "10.0.0.2"}};
    QTest::newRow("each row its own outcome")
        << 2 << QStringList{"10.0.0.1", "10.0.0.2", "name.example"} << Script([](ScriptedPlatform &p) {
               p.Script("10.0.0.2", {TimedOut, TimedOut});
               p.ScriptName("name.example", {"10.0.0.3"});
           })
        << Rows{{"2", "2", "10.0.0.1", "10.0.0.1"},
                {"0", "2", "Request timed out", "10.0.0.2"},
                {"2", "2", "10.0.0.3", "name.example"}};
}

void TestSweep::outcomes()
{
    QFETCH(int, pingCount);
    QFETCH(QStringList, hosts);
    QFETCH(Script, script);
    QFETCH(Rows, expected);

    ScriptedPlatform platform;
    script(platform);
    MonitorSettings.pingCount = pingCount;
    TMainForm form;
    SetHosts(form, hosts);
    form.RetrieveBtn->click();
    // Right after the click one worker is pending per host, and the button stays disabled until
    // the sweep ends.
    QCOMPARE(form.PendingCount, int(hosts.size()));
    QVERIFY(!form.RetrieveBtn->isEnabled());
    QVERIFY(WaitForSweepEnd(form));

    for (int row = 1; row <= hosts.size(); ++row)
        QCOMPARE(RowCells(form, row), expected[row - 1]);
    // The grid holds two rows beyond the hosts; the one straight after the last host stays blank.
    QCOMPARE(form.MainViewSGrid->RowCount(), int(hosts.size()) + 2);
    QCOMPARE(RowCells(form, int(hosts.size()) + 1), (QStringList{"", "", "", ""}));
    // After a sweep the modify and delete buttons are disabled.
    QVERIFY(!form.ModHostBtn->isEnabled());
    QVERIFY(!form.DelHostBtn->isEnabled());
    QVERIFY(platform::Application::Messages().isEmpty());
}

// With no hosts the click ends the sweep at once: nothing is pending, the button stays enabled,
// and the modify and delete buttons are disabled although they were enabled before.
void TestSweep::noHostRows()
{
    ScriptedPlatform platform;
    TMainForm form;
    form.ModHostBtn->setEnabled(true);
    form.DelHostBtn->setEnabled(true);
    form.RetrieveBtn->click();
    QCOMPARE(form.PendingCount, 0);
    QVERIFY(form.RetrieveBtn->isEnabled());
    QVERIFY(!form.ModHostBtn->isEnabled());
    QVERIFY(!form.DelHostBtn->isEnabled());
    // No host row means no component, so the platform is never started.
    QCOMPARE(platform.Startups(), 0);
}

void TestSweep::settingsReachComponents()
{
    ScriptedPlatform platform;
    MonitorSettings.pingCount = 2;
    MonitorSettings.pingTimeOut = 777;
    MonitorSettings.pingSize = 100;
    MonitorSettings.pingTTL = 300; // only the low 8 bits reach the request
    TMainForm form;
    // The spaces around the address are dropped before the echo is sent, as the destination check
    // below shows.
    SetHosts(form, {" 10.0.0.1 "});
    form.RetrieveBtn->click();
    QVERIFY(WaitForSweepEnd(form));
    const auto sends = platform.Sends();
    QCOMPARE(sends.size(), size_t{2});
    QCOMPARE(sends[0].Destination, std::string("10.0.0.1"));
    QCOMPARE(sends[0].Timeout, uint32_t{777});
    QCOMPARE(sends[0].RequestSize, uint16_t{100});
    // 300 does not fit in 8 bits: 300 - 256 = 44 reaches the request.
    QCOMPARE(sends[0].Ttl, uint8_t{44});
    QCOMPARE(form.RowPinger[SlotOf(1)]->Delay, 0);
}

void TestSweep::failedComponentEndsSweep_data()
{
    QTest::addColumn<int>("failingRow");
    QTest::newRow("first row") << 1;
    QTest::newRow("second row") << 2;
}

void TestSweep::failedComponentEndsSweep()
{
    QFETCH(int, failingRow);
    ScriptedPlatform platform;
    TMainForm form;
    SetHosts(form, {"10.0.0.1", "10.0.0.2", "10.0.0.3"});
    form.MainViewSGrid->SetCell(MessageColumn, 3, "earlier");
    // The first failingRow - 1 startups succeed and the next fails: for row 2, row 1 is pinged and
    // row 2's startup fails.
    platform.StartupsBeforeFailure = failingRow - 1;
    form.RetrieveBtn->click();
    // The failure is reported once, during the click itself, before the sweep has ended.
    QCOMPARE(platform::Application::Messages(), QStringList{"error: Winsock の初期化が出来ませんでした。."});
    QVERIFY(WaitForSweepEnd(form));

    if (failingRow == 2)
        QCOMPARE(RowCells(form, 1), (QStringList{"1", "1", "10.0.0.1", "10.0.0.1"}));
    // The failing row keeps its cleared counts and "Ping!"; the row after it is never touched, so
    // its earlier message and empty counts stay.
    QCOMPARE(RowCells(form, failingRow), (QStringList{"0", "0", "Ping!", QString("10.0.0.%1").arg(failingRow)}));
    QCOMPARE(RowCells(form, 3), (QStringList{"", "", "earlier", "10.0.0.3"}));

    // The reload works again.
    platform.StartupsBeforeFailure = -1;
    form.RetrieveBtn->click();
    QVERIFY(WaitForSweepEnd(form));
    QCOMPARE(RowCells(form, 3), (QStringList{"1", "1", "10.0.0.3", "10.0.0.3"}));
}

void TestSweep::timerTickDuringSweep()
{
    ScriptedPlatform platform;
    TMainForm form;
    SetHosts(form, {"10.0.0.1"});
    // Hold keeps the echo unanswered, so the sweep is still running when the timer fires.
    platform.Hold();
    form.RetrieveBtn->click();
    QTRY_COMPARE(platform.Sends().size(), size_t{1});
    // A tick during a sweep starts nothing: no second startup, and still one pending.
    form.pingTimerTimer(form.pingTimer);
    QCOMPARE(platform.Startups(), 1);
    QCOMPARE(form.PendingCount, 1);
    platform.Release();
    QVERIFY(WaitForSweepEnd(form));

    // Once the sweep has ended, the same tick starts a new one, with a second startup and a second
    // send.
    form.pingTimerTimer(form.pingTimer);
    QCOMPARE(platform.Startups(), 2);
    QVERIFY(WaitForSweepEnd(form));
    QCOMPARE(platform.Sends().size(), size_t{2});
}

void TestSweep::focusReturnsOnlyToActiveWindow()
{
    ScriptedPlatform platform;
    TMainForm form;
    SetHosts(form, {"10.0.0.1"});
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.MainViewSGrid->setFocus();
    form.RetrieveBtn->click();
    QVERIFY(WaitForSweepEnd(form));
    // The window was active, so the end of the sweep gives the focus to the reload button,
    // although the grid had it before.
    QVERIFY(form.RetrieveBtn->hasFocus());

    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // The grid is the control that gets the focus back when the window is
    // activated again; the end of the sweep must leave it so.
    form.MainViewSGrid->setFocus();
    QCOMPARE(form.focusWidget(), form.MainViewSGrid);
    form.RetrieveBtn->click();
    QVERIFY(WaitForSweepEnd(form));
    QCOMPARE(form.focusWidget(), form.MainViewSGrid);
    // The button still comes back enabled even though it does not take the focus.
    QVERIFY(form.RetrieveBtn->isEnabled());
}

void TestSweep::workerEndedByExceptionStillCompletes()
{
    ScriptedPlatform platform;
    // Raise makes the worker for the first host end by an exception on its first echo.
    platform.Script("10.0.0.1", {ScriptedPlatform::Raise()});
    MonitorSettings.pingCount = 2;
    TMainForm form;
    SetHosts(form, {"10.0.0.1", "10.0.0.2"});
    form.RetrieveBtn->click();
    QVERIFY(WaitForSweepEnd(form));
    // That row keeps its cleared counts, while the second row still completes both echoes and the
    // sweep still ends.
    QCOMPARE(RowCells(form, 1), (QStringList{"0", "0", "Ping!", "10.0.0.1"}));
    QCOMPARE(RowCells(form, 2), (QStringList{"2", "2", "10.0.0.2", "10.0.0.2"}));
    // The worker that ended by exception leaves no handle open.
    QCOMPARE(platform.OpenHandles(), 0);
}

// The last report of every worker differs from the others, so a report
// applied out of order, or after its worker's completion, shows in the row.
void TestSweep::reportsAppliedInOrderBeforeCompletion()
{
    constexpr int Hosts = 40, Echoes = 5;
    ScriptedPlatform platform;
    QStringList hosts;
    for (int i = 1; i <= Hosts; ++i) {
        hosts << QString("10.0.1.%1").arg(i);
        std::vector<Outcome> outcomes(Echoes - 1, Answered);
        outcomes.push_back(i % 2 ? TimedOut : ScriptedPlatform::ErrorFrom(11013, "10.9.9.9"));
        platform.Script(hosts.back().toStdString(), outcomes);
    }
    MonitorSettings.pingCount = Echoes;
    TMainForm form;
    SetHosts(form, hosts);

    // The rows as they stand at the moment the reload comes back.
    Rows atEnd;
    // Runs when the end of the sweep re-enables the button, capturing the rows before any later
    // event could change them.
    EnabledWatch watch(form.RetrieveBtn, [&] {
        for (int row = 1; row <= Hosts; ++row)
            atEnd << RowCells(form, row);
    });
    form.RetrieveBtn->click();
    QVERIFY(WaitForSweepEnd(form));
    // A single capture of Hosts rows: the button was enabled exactly once.
    QCOMPARE(atEnd.size(), Hosts);
    for (int row = 1; row <= Hosts; ++row) {
        const QString last = row % 2 ? "Request timed out" : "TTL expired in transit";
        // 4 of 5 echoes succeeded, and the message is that of the last, differing report.
        QCOMPARE(atEnd[row - 1], (QStringList{"4", "5", last, hosts[row - 1]}));
        // Every echo of each row was counted, exactly one of them as a failure.
        QCOMPARE(form.AttemptCount[SlotOf(row)], Echoes);
        QCOMPARE(form.FailureCount[SlotOf(row)], 1);
    }
}

void TestSweep::earlierComponentsReleased()
{
    ScriptedPlatform platform;
    TMainForm form;
    SetHosts(form, {"10.0.0.1", "10.0.0.2"});
    for (int sweep = 0; sweep < 3; ++sweep) {
        form.RetrieveBtn->click();
        QVERIFY(WaitForSweepEnd(form));
    }
    // After three sweeps only the last sweep's two components remain as children of the form, and
    // only two startups lack a cleanup: those of the earlier sweeps were released.
    QCOMPARE(form.findChildren<TPqICMP *>().size(), 2);
    QCOMPARE(platform.Startups() - platform.Cleanups(), 2);
}

void TestSweep::closingMidSweep()
{
    ScriptedPlatform platform;
    MonitorSettings.pingCount = 3;
    QStringList hosts;
    for (int i = 0; i < MaxHosts; ++i)
        hosts << QString("10.1.%1.%2").arg(i / 200).arg(i % 200 + 1);
    auto *form = new TMainForm;
    SetHosts(*form, hosts);
    platform.Hold();
    form->RetrieveBtn->click();
    // Every host's first echo is in flight and held when the window is deleted.
    QTRY_COMPARE(platform.Sends().size(), size_t{MaxHosts});
    delete form;
    // Nothing may reach the destroyed window.
    QCoreApplication::processEvents();
    // Deleting the window closed every handle, matched every startup with a cleanup, and let no
    // further echo be sent.
    QCOMPARE(platform.OpenHandles(), 0);
    QCOMPARE(platform.Startups(), platform.Cleanups());
    QCOMPARE(platform.Sends().size(), size_t{MaxHosts});
}

// With no descriptors to spare for workers, none starts: the sweep ends at
// once, its rows keep "Ping!", and one message says which limit to raise.
// With the limit back, the next sweep pings every row.
void TestSweep::workersWithoutRoomNotStarted()
{
    ScriptedPlatform platform;
    TMainForm form;
    const QStringList hosts{"10.0.0.1", "10.0.0.2", "10.0.0.3"};
    SetHosts(form, hosts);
    rlimit usual{};
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &usual), 0);
    // Four descriptors left at most: far fewer than the window keeps for
    // itself.
    const QStringList open = QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    rlimit lowered = usual;
    // The limit allows only four descriptors beyond those open now.
    lowered.rlim_cur = static_cast<rlim_t>(open.size()) + 4;
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    form.RetrieveBtn->click();
    // The limit is restored straight after the click, so only the workers started during the click
    // meet the low limit.
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &usual), 0);
    QVERIFY(WaitForSweepEnd(form));
    // One message names the three hosts that could not be pinged.
    QCOMPARE(platform::Application::Messages(),
             QStringList{"error: 開けるファイル数の上限 (ulimit -n) に達したため、3 件のホストに ping "
                         "できませんでした。."});
    for (int row = 1; row <= hosts.size(); ++row)
        QCOMPARE(RowCells(form, row), (QStringList{"0", "0", "Ping!", hosts[row - 1]}));
    // No worker started, so no echo was sent.
    QCOMPARE(platform.Sends().size(), size_t{0});

    form.RetrieveBtn->click();
    QVERIFY(WaitForSweepEnd(form));
    for (int row = 1; row <= hosts.size(); ++row)
        QCOMPARE(RowCells(form, row), (QStringList{"1", "1", hosts[row - 1], hosts[row - 1]}));
    // The second sweep adds no message to the one recorded before.
    QCOMPARE(platform::Application::Messages().size(), 1);
}

// QTEST_MAIN builds a GUI application, which the window under test needs, unlike the string list
// test.
QTEST_MAIN(TestSweep)
#include "tst_sweep.moc"
