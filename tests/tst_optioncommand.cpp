// The options command of the main window: the dialog filled from the
// settings, shown through its real modal loop, and what OK hands back.
#include "dialogs/option.h"
#include "monitor/main.h"
#include "platform/app/Application.h"
#include "platform/app/Edit.h"
#include "settings/MonitorSettings.h"
#include "tests/support/EditTyping.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/SettingsDescription.h"
#include "tests/support/WindowDriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <climits>
#include <functional>
#include <vector>

using Action = std::function<void(TOptionDlg &)>;
// Registering the function type lets an Action travel through a QTest data column and QFETCH.
Q_DECLARE_METATYPE(Action)

namespace {

// Runs the command from its button; the dialog opens for real.
void RunCommand(TMainForm &form, Action act)
{
    // The action is arranged before the click because the dialog's modal loop runs inside the
    // click. The action has to act from within that loop.
    WhenModalOpens<TOptionDlg>(std::move(act));
    form.OptionBtn->click();
}

QList<platform::TEdit *> NumericFields(TOptionDlg &dialog)
{
    // The fields are listed in the same order as the settings members that
    // nonIntegerStopsAtItsField converts, so index i pairs with order[i] there.
    return {dialog.CountEdt, dialog.WaitEdt, dialog.TOutEdt, dialog.PSizeEdt, dialog.TTLEdt, dialog.ATimeEdt};
}

bool OptionsDialogExists()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    // cleanup uses this to require that each command has destroyed its dialog by the time it
    // returns.
    return std::any_of(windows.begin(), windows.end(), [](QWidget *w) { return qobject_cast<TOptionDlg *>(w); });
}

// Settings unlike the defaults, with timed sweeps every 20 minutes.
const TMonitorSettings Custom{5, 500, 700, 32, 64, 20, true, false};

} // namespace

// Each test sets MonitorSettings, builds a main window, runs the options command through its
// button and then checks the global settings and the form's timer.
class TestOptionCommand : public QObject {
    Q_OBJECT

private slots:
    // No control file is read or written here.
    void initTestCase()
    {
        QVERIFY(WorkDir.isValid());
        // Any control file the form may write then lands in the temporary directory, which is
        // removed afterwards.
        QDir::setCurrent(WorkDir.path());
    }
    void init()
    {
        MonitorSettings = TMonitorSettings{};
        // With recording on, messages are collected for Messages(), so a test can require that
        // none was shown or name the exact one.
        platform::Application::StartRecording();
    }
    void cleanup()
    {
        platform::Application::StopRecording();
        // A dialog still open or left undestroyed after a test would make this fail.
        QVERIFY(!OptionsDialogExists());
    }

    void dialogFilledFromSettings_data();
    void dialogFilledFromSettings();
    void handsBack_data();
    void handsBack();
    void nonIntegerStopsAtItsField_data();
    void nonIntegerStopsAtItsField();
    void timedSweepWhileOpen();

private:
    QTemporaryDir WorkDir;
};

void TestOptionCommand::dialogFilledFromSettings_data()
{
    QTest::addColumn<TMonitorSettings>("settings");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("defaults") << TMonitorSettings{} << QStringList{"1", "1000", "2000", "64", "255", "10"};
    // The dialog shows each stored value as it is, with no clamping to a field's range, even at
    // INT_MIN and INT_MAX.
    QTest::newRow("outside the fields' ranges, full 32 bits")
        << TMonitorSettings{-1, INT_MIN, INT_MAX, 0, 300, 0, true, true}
        << QStringList{"-1", "-2147483648", "2147483647", "0", "300", "0"};
    QTest::newRow("timed, not at start") << Custom << QStringList{"5", "500", "700", "32", "64", "20"};
}

void TestOptionCommand::dialogFilledFromSettings()
{
    QFETCH(TMonitorSettings, settings);
    QFETCH(QStringList, texts);
    MonitorSettings = settings;
    TMainForm form;
    RunCommand(form, [&](TOptionDlg &dialog) {
        QStringList shown;
        for (QLineEdit *edit : NumericFields(dialog))
            shown << edit->text();
        QCOMPARE(shown, texts);
        QCOMPARE(dialog.AutoCBx->isChecked(), settings.AutoExec);
        // The interval field is enabled only while the timed-sweep box is checked.
        QCOMPARE(dialog.ATimeEdt->isEnabled(), settings.AutoExec);
        QCOMPARE(dialog.ExeCBx->isChecked(), settings.Exec);
        // The dialog opens with the focus on OK, so no field has been entered before OK is
        // clicked.
        QCOMPARE(QApplication::focusWidget(), dialog.OKBtn);
        // A mouse click goes through focus and events as a user's would. Calling click() would
        // skip that.
        QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
    });
    // OK without entering a field hands every value back as it was.
    QCOMPARE(Describe(MonitorSettings), Describe(settings));
    QVERIFY(platform::Application::Messages().isEmpty());
}

void TestOptionCommand::handsBack_data()
{
    QTest::addColumn<TMonitorSettings>("before");
    QTest::addColumn<Action>("act");
    QTest::addColumn<TMonitorSettings>("after");
    QTest::addColumn<bool>("timerActive");
    QTest::addColumn<int>("interval");

    // The generic lambda takes a pointer to any button member, whether a push button or a check
    // box, and clicks it in the dialog it is given.
    const auto click = [](auto member) {
        return [member](TOptionDlg &dialog) { QTest::mouseClick(dialog.*member, Qt::LeftButton); };
    };
    const auto steps = [](std::vector<Action> all) {
        return Action([all](TOptionDlg &dialog) {
            for (const Action &step : all)
                step(dialog);
        });
    };
    // Retyping goes through the support helper, which replaces the whole text of the named field.
    const auto retype = [](platform::TEdit *TOptionDlg::*field, const QString &text) {
        return Action([field, text](TOptionDlg &dialog) { Retype(dialog.*field, text); });
    };
    const auto enterIn = [](platform::TEdit *TOptionDlg::*field, const QString &text) {
        return Action([field, text](TOptionDlg &dialog) {
            Retype(dialog.*field, text);
            QTest::keyClick(dialog.*field, Qt::Key_Return);
        });
    };
    // Enter on a focused button presses that button.
    const auto enterOn = [](QPushButton *TOptionDlg::*button) {
        return Action([button](TOptionDlg &dialog) {
            (dialog.*button)->setFocus();
            QTest::keyClick(dialog.*button, Qt::Key_Return);
        });
    };
    const Action restore = click(&TOptionDlg::Button1);
    const Action ok = click(&TOptionDlg::OKBtn);
    const Action cancel = click(&TOptionDlg::CancelBtn);
    // Escape goes to whatever widget has the focus, as a real key press would.
    const Action escape = [](TOptionDlg &) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); };
    const Action closeBox = [](TOptionDlg &dialog) { dialog.close(); };

    // AutoExec is false in the defaults, so the timer stops. Its interval is still the default 10
    // × 60000 = 600000.
    QTest::newRow("restore defaults, OK") << Custom << steps({restore, ok}) << TMonitorSettings{} << false << 600000;
    // Cancel leaves Custom as it was, with its timer running every 20 × 60000 = 1200000 ms.
    QTest::newRow("restore defaults, Cancel") << Custom << steps({restore, cancel}) << Custom << true << 1200000;
    QTest::newRow("restore defaults, Enter on Cancel")
        << Custom << steps({restore, enterOn(&TOptionDlg::CancelBtn)}) << Custom << true << 1200000;
    QTest::newRow("Enter on restore defaults, OK")
        << Custom << steps({enterOn(&TOptionDlg::Button1), ok}) << TMonitorSettings{} << false << 600000;
    QTest::newRow("changed, Esc") << Custom << steps({retype(&TOptionDlg::CountEdt, "9"), escape}) << Custom << true
                                  << 1200000;
    QTest::newRow("changed, close box") << Custom << steps({retype(&TOptionDlg::CountEdt, "9"), closeBox}) << Custom
                                        << true << 1200000;
    // 0 is the lowest value the echo count field accepts, so OK stores it.
    QTest::newRow("0 echoes") << TMonitorSettings{} << steps({retype(&TOptionDlg::CountEdt, "0"), ok})
                              << TMonitorSettings{0, 1000, 2000, 64, 255, 10, false, false} << false << 600000;
    QTest::newRow("every field and both boxes")
        << TMonitorSettings{}
        << steps({retype(&TOptionDlg::CountEdt, "3"), retype(&TOptionDlg::WaitEdt, "200"),
                  retype(&TOptionDlg::TOutEdt, "300"), retype(&TOptionDlg::PSizeEdt, "400"),
                  retype(&TOptionDlg::TTLEdt, "$10"), click(&TOptionDlg::AutoCBx), retype(&TOptionDlg::ATimeEdt, "5"),
                  click(&TOptionDlg::ExeCBx), ok})
        << TMonitorSettings{3, 200, 300, 400, 16, 5, true, true} << true << 300000;
    // A disabled interval field is still read.
    QTest::newRow("timed sweeps switched off")
        << Custom << steps({retype(&TOptionDlg::ATimeEdt, "7"), click(&TOptionDlg::AutoCBx), ok})
        << TMonitorSettings{5, 500, 700, 32, 64, 7, false, false} << false << 420000;
    // Enter skips the field's check: out-of-range values are stored as typed.
    QTest::newRow("TTL 500 and Enter") << TMonitorSettings{} << enterIn(&TOptionDlg::TTLEdt, "500")
                                       << TMonitorSettings{1, 1000, 2000, 64, 500, 10, false, false} << false << 600000;
    // 99999999 minutes overflow 32-bit milliseconds; the timer runs at its
    // longest interval instead.
    QTest::newRow("interval past the longest timer")
        << Custom << enterIn(&TOptionDlg::ATimeEdt, "99999999")
        << TMonitorSettings{5, 500, 700, 32, 64, 99999999, true, false} << true << INT_MAX;
    QTest::newRow("interval 0 switches timed sweeps off")
        << Custom << enterIn(&TOptionDlg::ATimeEdt, "0") << TMonitorSettings{5, 500, 700, 32, 64, 0, true, false}
        << false << 1200000;
}

void TestOptionCommand::handsBack()
{
    QFETCH(TMonitorSettings, before);
    QFETCH(Action, act);
    QFETCH(TMonitorSettings, after);
    QFETCH(bool, timerActive);
    QFETCH(int, interval);
    MonitorSettings = before;
    TMainForm form;
    // When RunCommand returns, the modal dialog has closed and its result has been applied.
    RunCommand(form, act);
    QCOMPARE(Describe(MonitorSettings), Describe(after));
    QCOMPARE(form.pingTimer->isActive(), timerActive);
    // The interval is compared even when the timer is off, because the rows pin down what it
    // keeps.
    QCOMPARE(form.pingTimer->interval(), interval);
    QVERIFY(platform::Application::Messages().isEmpty());
}

// OK hands over texts the fields never checked (Enter). The values convert
// in field order, each stored at once: a text that is no integer stops
// there, and the fields after it, both boxes and the timer stay as they were.
void TestOptionCommand::nonIntegerStopsAtItsField_data()
{
    QTest::addColumn<int>("field"); // position in the order of conversion
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // The names are used only to label the rows and follow the order of NumericFields.
    const char *names[] = {"CountEdt", "WaitEdt", "TOutEdt", "PSizeEdt", "TTLEdt", "ATimeEdt"};
    for (int field = 0; field < 6; ++field)
        QTest::addRow("abc in %s", names[field]) << field << "abc"
                                                 << "error: 'abc' は整数ではありません.";
    // An empty text is refused like any other text that is not an integer.
    QTest::newRow("emptied") << 0 << ""
                             << "error: '' は整数ではありません.";
    QTest::newRow("trailing space") << 0 << "7 "
                                    << "error: '7 ' は整数ではありません.";
    QTest::newRow("beyond code page 932") << 0 << "7😀"
                                          << "error: '7😀' は整数ではありません.";
    // The encoder would drop the lone surrogate and store 7.
    QTest::newRow("lone surrogate") << 0 << QString("7") + QChar(0xD800) << "error: '7?' は整数ではありません.";
}

void TestOptionCommand::nonIntegerStopsAtItsField()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    MonitorSettings = Custom;
    TMainForm form;
    // Every value differs from Custom, so each field that was stored can be told apart from one
    // left as it was.
    const QStringList typed{"6", "600", "800", "48", "128", "30"};
    RunCommand(form, [&](TOptionDlg &dialog) {
        const QList<platform::TEdit *> fields = NumericFields(dialog);
        for (int other = 0; other < 6; ++other)
            Retype(fields[other], typed[other]);
        // The Exec box is flipped too. The expectations keep Custom's booleans, so the flip must
        // be lost when conversion stops.
        QTest::mouseClick(dialog.ExeCBx, Qt::LeftButton);
        Retype(fields[field], text);
        QTest::keyClick(fields[field], Qt::Key_Return);
    });

    // These are the values a full conversion would store; only the integers before the failing
    // field are taken from them.
    const TMonitorSettings stored{6, 600, 800, 48, 128, 30, false, true};
    TMonitorSettings expected = Custom;
    int32_t TMonitorSettings::*const order[] = {&TMonitorSettings::pingCount,   &TMonitorSettings::pingWait,
                                                &TMonitorSettings::pingTimeOut, &TMonitorSettings::pingSize,
                                                &TMonitorSettings::pingTTL,     &TMonitorSettings::AutoTime};
    // For field 2 (TOutEdt), the count 6 and wait 600 are stored, the timeout stays 700 and
    // everything after it stays as in Custom.
    for (int before = 0; before < field; ++before)
        expected.*order[before] = stored.*order[before];
    QCOMPARE(Describe(MonitorSettings), Describe(expected));
    QCOMPARE(platform::Application::Messages(), QStringList{message});
    QVERIFY(form.pingTimer->isActive());
    // The timer keeps Custom's 20 minutes, so it was not reprogrammed.
    QCOMPARE(form.pingTimer->interval(), 1200000);
}

// The main window goes on under the dialog: a timed sweep starts with the
// settings from before, and OK during that sweep starts no other.
void TestOptionCommand::timedSweepWhileOpen()
{
    ScriptedPlatform platform;
    // While held, the sweep stays in progress, so it is still running when OK is pressed.
    platform.Hold();
    MonitorSettings = Custom;
    TMainForm form;
    SetHosts(form, {"10.0.0.1"});
    RunCommand(form, [&](TOptionDlg &dialog) {
        Retype(dialog.TTLEdt, "99");
        // A tick now rather than in 20 minutes.
        form.pingTimer->start(1);
        QTRY_COMPARE(platform.Sends().size(), size_t{1});
        QCOMPARE(QApplication::activeModalWidget(), &dialog);
        // The reload button is disabled while a sweep runs.
        QVERIFY(!form.RetrieveBtn->isEnabled());
        QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
    });
    QCOMPARE(MonitorSettings.pingTTL, 99);
    QVERIFY(form.pingTimer->isActive());
    QCOMPARE(form.pingTimer->interval(), 1200000);
    // The one host is still pending after OK, so OK did not end or restart the sweep.
    QCOMPARE(form.PendingCount, 1);
    platform.Release();
    QVERIFY(WaitForSweepEnd(form));
    // One sweep, all of its echoes with the TTL it started with.
    QCOMPARE(platform.Startups(), 1);
    // Five sends is Custom's five echoes for the one host.
    QCOMPARE(platform.Sends().size(), size_t{5});
    for (const ScriptedPlatform::Send &send : platform.Sends())
        QCOMPARE(send.Ttl, 64);
}

QTEST_MAIN(TestOptionCommand)
#include "tst_optioncommand.moc"
