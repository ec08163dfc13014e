// The main window as it opens, its filler column and its timer.
#include "monitor/main.h"
#include "platform/text/Cp932.h"
#include "settings/MonitorSettings.h"
#include "tests/support/WindowDriver.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <climits>

// Each test builds a real TMainForm and checks only what its public members and widgets show; the
// slots share just the working directory and the global MonitorSettings.
class TestMainForm : public QObject {
    Q_OBJECT

private slots:
    // The window reads and writes quorvel.ini in the working directory.
    void initTestCase() { QVERIFY(QDir::setCurrent(WorkDir.path())); }
    void init()
    {
        // Every test starts from default settings and with no control file, so nothing that one
        // window stored reaches the next test's window.
        MonitorSettings = TMonitorSettings{};
        QFile::remove("quorvel.ini");
    }

    void newWindow()
    {
        TMainForm form;
        // The gap in the title is a full-width space, not an ASCII one, so the exact string
        // matters.
        QCOMPARE(form.windowTitle(), QString("Quorvel　V0.99a"));
        QCOMPARE(form.size(), QSize(450, 274));
        QCOMPARE(form.font().pixelSize(), 12);

        platform::TStringGrid &grid = *form.MainViewSGrid;
        // Row 0 holds the headers and row 1 is one empty data row, so a fresh grid has two rows.
        QCOMPARE(grid.ColCount(), HostColumnCount);
        QCOMPARE(grid.RowCount(), 2);
        const QStringList headers{"成功", "回数", "メッセージ", "ホスト", "備　考", ""};
        int sum = 0;
        for (int column = 0; column < HostColumnCount; ++column) {
            // Header cells are kept as CP932 bytes and are converted before they are compared with
            // the Unicode captions. Data cells are compared as raw byte strings.
            QCOMPARE(platform::FromCp932(grid.Cell(column, 0)), headers[column]);
            QCOMPARE(grid.Cell(column, 1), std::string());
            // Only the titled columns before the filler have their width checked and summed. The
            // filler's width is checked on its own below.
            if (column < FillerColumn) {
                QCOMPARE(grid.ColWidth(column), 120);
                sum += grid.ColWidth(column);
            }
        }
        // Five columns of 120 are wider than the grid, so the filler keeps
        // its default width until the columns leave it room.
        QCOMPARE(grid.width(), 450 - 66);
        // With the numbers above, 5 × 120 = 600 against a grid of 384, so the filler cannot be
        // refitted yet.
        QVERIFY(sum >= grid.width());
        QCOMPARE(grid.ColWidth(FillerColumn), 120);
        // Clicks select whole rows and columns can be resized by dragging. No grid lines are drawn
        // and no range of cells can be selected.
        QVERIFY(grid.HasOption(platform::TGridOption::RowSelect));
        QVERIFY(grid.HasOption(platform::TGridOption::ColSizing));
        QVERIFY(!grid.HasOption(platform::TGridOption::VertLine));
        QVERIFY(!grid.HasOption(platform::TGridOption::HorzLine));
        QVERIFY(!grid.HasOption(platform::TGridOption::RangeSelect));

        QVERIFY(form.RetrieveBtn->isEnabled());
        QVERIFY(form.AddHostBtn->isEnabled());
        QVERIFY(!form.ModHostBtn->isEnabled());
        QVERIFY(!form.DelHostBtn->isEnabled());
        QVERIFY(form.OptionBtn->isEnabled());
        QVERIFY(form.ExitBtn->isEnabled());
        QVERIFY(form.Label1->isHidden());
        QVERIFY(form.Label2->isHidden());
        // Default settings leave timed sweeps off, as in the first row of timerProgramming.
        QVERIFY(!form.pingTimer->isActive());
        QCOMPARE(form.PendingCount, 0);
        QCOMPARE(form.SelectedRow, 0);
        // A fresh window has no pending work and no pinger for its first row.
        QCOMPARE(form.RowPinger[SlotOf(1)], nullptr);
    }

    void opensCentredWithFocusOnReload()
    {
        TMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The form is centred by its outer frame on its screen's available area, not on the whole
        // screen.
        QCOMPARE(form.frameGeometry().center(), form.screen()->availableGeometry().center());
        // The designed size is the outer one, frame included.
        QCOMPARE(form.frameGeometry().size(), QSize(450, 274));
        // The right-hand panel is 66 wide and full height. That 66 is why the grid is the window
        // width minus 66 in the other tests.
        QCOMPARE(form.Panel1->geometry(), QRect(form.width() - 66, 0, 66, form.height()));
        QCOMPARE(form.RetrieveBtn->geometry(), QRect(8, 8, 49, 25));
        QCOMPARE(form.ExitBtn->geometry(), QRect(8, 216, 49, 25));
        // The exit button never takes the focus, so the focus can only open on a button that
        // accepts it.
        QCOMPARE(form.ExitBtn->focusPolicy(), Qt::NoFocus);
        // The focus is checked only once the window is really active, since an inactive window has
        // no focus widget.
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QVERIFY(form.RetrieveBtn->hasFocus());
    }

    void panelButtonsNamed_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("keys");
        // The keys column is the accessible description. Options and exit have no shortcut, so
        // their description is an empty string.
        QTest::newRow("reload") << "再読込"
                                << "F5";
        QTest::newRow("add") << "追加"
                             << "Insert";
        QTest::newRow("modify") << "変更"
                                << "F2, Enter";
        QTest::newRow("delete") << "削除"
                                << "Delete";
        QTest::newRow("options") << "設定" << QString();
        QTest::newRow("exit") << "終了" << QString();
    }

    // Assistive tools read each button's caption as its name and its keys
    // as its description.
    void panelButtonsNamed()
    {
        QFETCH(QString, caption);
        QFETCH(QString, keys);
        TMainForm form;
        // The button is looked up by its caption, so a wrong caption fails at the QVERIFY below.
        QAbstractButton *button = PanelButton(form, caption);
        QVERIFY(button);
        QCOMPARE(button->accessibleName(), caption);
        // Going through the accessibility layer checks what assistive tools actually receive, not
        // only the widget property.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), caption);
        QCOMPARE(accessible->text(QAccessible::Description), keys);
    }

    void fillerColumnFollowsResize_data()
    {
        QTest::addColumn<int>("narrowColumns"); // width of each titled column
        QTest::addColumn<int>("newWidth");
        QTest::addColumn<bool>("refits");
        QTest::newRow("wider window") << 40 << 700 << true;
        // Here the titled columns take 5 × 40 = 200. At width 400 the grid is 334, so the filler
        // becomes 134; in the row above, at 700 the grid is 634 and the filler 434.
        QTest::newRow("narrower, still room") << 40 << 400 << true;
        // Here 5 × 200 = 1000, which is more than the 434-wide grid, so the filler keeps the width
        // it had before the resize.
        QTest::newRow("columns wider than the grid") << 200 << 500 << false;
    }

    void fillerColumnFollowsResize()
    {
        QFETCH(int, narrowColumns);
        QFETCH(int, newWidth);
        QFETCH(bool, refits);
        TMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        platform::TStringGrid &grid = *form.MainViewSGrid;
        for (int column = 0; column < FillerColumn; ++column)
            grid.SetColWidth(column, narrowColumns);
        // The width is read after the columns are narrowed but before the resize, so the last row
        // checks that the resize alone leaves it as it is.
        const int before = grid.ColWidth(FillerColumn);
        form.resize(newWidth, 300);
        // The grid follows the window through the event loop, so the check waits for the new
        // width.
        QTRY_COMPARE(grid.width(), newWidth - 66);
        if (refits)
            QCOMPARE(grid.ColWidth(FillerColumn), grid.width() - FillerColumn * narrowColumns);
        else
            QCOMPARE(grid.ColWidth(FillerColumn), before);
    }

    void timerProgramming_data()
    {
        QTest::addColumn<int>("autoTime");
        QTest::addColumn<bool>("autoExec");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("interval");
        QTest::newRow("default, off") << 10 << false << false << 600000;
        QTest::newRow("ten minutes") << 10 << true << true << 600000;
        // Minutes become milliseconds at 60000 each: 1440 × 60000 = 86400000.
        QTest::newRow("one day") << 1440 << true << true << 86400000;
        QTest::newRow("zero switches it off") << 0 << true << false << 0;
        QTest::newRow("negative switches it off") << -5 << true << false << 0;
        QTest::newRow("overflowing 32 bits, clamped") << 2147483647 << true << true << INT_MAX;
        // 35792 × 60000 = 2147520000, which is above INT_MAX (2147483647), so the interval is
        // clamped.
        QTest::newRow("just past the longest interval") << 35792 << true << true << INT_MAX;
        // 35791 × 60000 = 2147460000 still fits in 32 bits, so it is used unchanged.
        QTest::newRow("the longest whole minutes") << 35791 << true << true << 35791 * 60000;
    }

    void timerProgramming()
    {
        QFETCH(int, autoTime);
        QFETCH(bool, autoExec);
        QFETCH(bool, active);
        QFETCH(int, interval);
        // The settings are set before the form is built because the form programs its timer as it
        // is created.
        MonitorSettings.AutoTime = autoTime;
        MonitorSettings.AutoExec = autoExec;
        TMainForm form;
        QCOMPARE(form.pingTimer->isActive(), active);
        // A timer that is switched off has no interval worth checking, so rows with 0 skip the
        // comparison.
        if (interval)
            QCOMPARE(form.pingTimer->interval(), interval);
    }

    // Each window's exit button closes that window, not the first one made.
    void exitButtonClosesWindow()
    {
        TMainForm first;
        TMainForm second;
        first.show();
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        // The second window's button is clicked first. Closing the first window by mistake would
        // fail at the check two lines down.
        second.ExitBtn->click();
        // The window may close after the click has returned, so the check waits for it.
        QTRY_VERIFY(!second.isVisible());
        QVERIFY(first.isVisible());
        first.ExitBtn->click();
        QTRY_VERIFY(!first.isVisible());
    }

private:
    // The temporary directory and every file in it are removed when the test object is destroyed.
    QTemporaryDir WorkDir;
};

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
