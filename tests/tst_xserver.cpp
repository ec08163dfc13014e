// The windows on a real X server, bare or under a window manager, as the
// server shows them: the captions, the outer size and centring, the outer
// size the control file keeps, and the host rows selected only by the
// operator's own click or key. Run by tests/on-x-server.sh.
#include "dialogs/hostadd.h"
#include "dialogs/info.h"
#include "dialogs/option.h"
#include "monitor/main.h"
#include "platform/app/Application.h"
#include "settings/ControlFile.h"
#include "settings/MonitorSettings.h"
#include "sweep/SweepEngine.h"
#include "tests/support/ControlFileText.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/WindowDriver.h"
#include "tests/support/XWindowFacts.h"

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <optional>
#include <stdexcept>

namespace {

// Time enough for the server, the window manager and a sanitized build.
constexpr int XTimeoutMs = 20000;

enum class Shown { MainWindow, HostDialog, InformationBox, OptionsDialog, MessageBox, ExceptionDisplay };

enum class FocusArrival { SweepInFreshWindow, FromDisabledReload, SweepKey, Reactivation, TabKey };

bool ExpectFrames() { return !qEnvironmentVariableIsEmpty("QUORVEL_WINDOW_MANAGER"); }

QRect ScreenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// Centred to the pixel: as much room on either side, or one more on one.
bool Centred(const QRect &outer)
{
    const QRect area = ScreenArea();
    return qAbs((outer.left() - area.left()) - (area.right() - outer.right())) <= 1 &&
           qAbs((outer.top() - area.top()) - (area.bottom() - outer.bottom())) <= 1;
}

QString Text(const QRect &rect)
{
    return QString("%1x%2 at %3,%4").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
}

QString Describe(const std::optional<XWindowFacts> &facts)
{
    if (!facts)
        return "not on the screen";
    const QMargins frame = facts->Frame;
    return QString("outer %1 on %2, frame %3 %4 %5 %6")
        .arg(Text(facts->Outer()), Text(ScreenArea()))
        .arg(frame.left())
        .arg(frame.top())
        .arg(frame.right())
        .arg(frame.bottom());
}

using Wanted = std::function<bool(const XWindowFacts &)>;

// Whether the server shows the window, framed where a window manager runs,
// in the state wanted.
bool Shows(const std::optional<XWindowFacts> &facts, const Wanted &wanted)
{
    return facts && facts->Frame.isNull() != ExpectFrames() && wanted(*facts);
}

// The window as the server shows it once it is up in the state wanted, or
// as it was seen last, which tells what went wrong, when it never gets there.
std::optional<XWindowFacts> FactsOnceShown(const QWidget &window, const Wanted &wanted)
{
    std::optional<XWindowFacts> facts;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            facts = ReadXWindow(window.winId());
            return Shows(facts, wanted);
        },
        XTimeoutMs));
    return facts;
}

bool Activate(QWidget &window)
{
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window, XTimeoutMs);
}

// Shows the main window, opens the window asked for over it as the
// operator would, hands it to inspect and closes it again.
void Inspect(Shown which, const std::function<void(QWidget &)> &inspect)
{
    TMainForm form;
    // A row whose first cell can be clicked, as after a sweep.
    SetHostRows(form, {{"1", "1", "192.0.2.1", "192.0.2.1"}}, SuccessColumn);
    form.show();
    QVERIFY(Activate(form));
    if (which == Shown::MainWindow) {
        inspect(form);
        return;
    }

    const auto act = [&inspect](QWidget &window) {
        inspect(window);
        qobject_cast<QDialog *>(&window)->reject();
    };
    const QMetaObject &type = which == Shown::HostDialog       ? THostAddDlg::staticMetaObject
                              : which == Shown::InformationBox ? TInfoDlg::staticMetaObject
                              : which == Shown::OptionsDialog  ? TOptionDlg::staticMetaObject
                                                               : QMessageBox::staticMetaObject;
    const ModalAnswer answer = WhenModalOpens(type, ModalReady::Shown, act);
    switch (which) {
    case Shown::HostDialog:
        form.AddHostBtn->click();
        break;
    case Shown::InformationBox:
        ClickCell(form, SuccessColumn, 1);
        form.DelHostBtn->click();
        break;
    case Shown::OptionsDialog:
        form.OptionBtn->click();
        break;
    case Shown::MessageBox:
        platform::Application::ShowMessage("メッセージ");
        break;
    case Shown::ExceptionDisplay:
        platform::Application::ShowException(std::runtime_error("例外"));
        break;
    case Shown::MainWindow:
        break;
    }
    QVERIFY2(answer.Given(), qPrintable(answer.Failure()));
}

// The window values of the file the window wrote.
class WrittenWindow final : public TControlFileTarget {
public:
    QRect Outer;

    void SetWindowValue(TWindowValue which, int32_t value) override
    {
        switch (which) {
        case TWindowValue::Height:
            Outer.setHeight(value);
            break;
        case TWindowValue::Width:
            Outer.setWidth(value);
            break;
        case TWindowValue::Top:
            Outer.moveTop(value);
            break;
        case TWindowValue::Left:
            Outer.moveLeft(value);
            break;
        }
    }
    void SetColWidth(int, int32_t) override {}
    void AddHost(const std::string &, const std::string &) override {}
    void LeaveOutHost() override {}
};

QRect WrittenOuter()
{
    WrittenWindow written;
    TMonitorSettings settings;
    ReadControlFile(written, settings, MaxHosts);
    return written.Outer;
}

} // namespace

Q_DECLARE_METATYPE(Shown)
Q_DECLARE_METATYPE(FocusArrival)

class TestXServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void captions_data();
    void captions();
    void framesCentred_data();
    void framesCentred();
    void storedOuterWindowComesBack_data();
    void storedOuterWindowComesBack();
    void focusSelectsNoRow_data();
    void focusSelectsNoRow();
    void operatorStillSelects();

private:
    QTemporaryDir WorkDir;
};

void TestXServer::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
    // Frames are what some cases are about: expected exactly where a
    // window manager runs.
    QCOMPARE(WindowManagerRuns(), ExpectFrames());
    // The window reads and writes quorvel.ini in the working directory.
    QVERIFY(QDir::setCurrent(WorkDir.path()));
    platform::Application::SetTitle("Quorvel V0.99");
}

void TestXServer::init()
{
    MonitorSettings = TMonitorSettings{};
    QFile::remove(ControlFile);
}

void TestXServer::captions_data()
{
    QTest::addColumn<Shown>("which");
    QTest::addColumn<QString>("caption");

    QTest::newRow("main window") << Shown::MainWindow << "Quorvel　V0.99a";
    QTest::newRow("host dialog") << Shown::HostDialog << "ホストの追加";
    QTest::newRow("information box") << Shown::InformationBox << "インフォメーション";
    QTest::newRow("options dialog") << Shown::OptionsDialog << "オプション";
    QTest::newRow("message box") << Shown::MessageBox << "Quorvel V0.99";
    QTest::newRow("exception display") << Shown::ExceptionDisplay << "Quorvel V0.99";
}

// The title bar shows the caption alone, in both properties a window
// manager may read it from.
void TestXServer::captions()
{
    QFETCH(Shown, which);
    QFETCH(QString, caption);
    Inspect(which, [&caption](QWidget &window) {
        const Wanted up = [](const XWindowFacts &) { return true; };
        const auto facts = FactsOnceShown(window, up);
        QVERIFY2(Shows(facts, up), qPrintable(Describe(facts)));
        QCOMPARE(facts->NetWmName, caption);
        QCOMPARE(facts->WmName, caption);
    });
}

void TestXServer::framesCentred_data()
{
    QTest::addColumn<Shown>("which");
    QTest::addColumn<QSize>("outer"); // none: the client size, frame aside
    QTest::addColumn<QSize>("client");

    QTest::newRow("main window") << Shown::MainWindow << QSize(450, 274) << QSize();
    QTest::newRow("host dialog") << Shown::HostDialog << QSize() << QSize(313, 113);
    QTest::newRow("information box") << Shown::InformationBox << QSize() << QSize(313, 93);
    QTest::newRow("options dialog") << Shown::OptionsDialog << QSize() << QSize(512, 256);
}

// The main window's outer size is its designed one, frame included; the
// dialogs keep their client size; each has its frame centred on the screen.
void TestXServer::framesCentred()
{
    QFETCH(Shown, which);
    QFETCH(QSize, outer);
    QFETCH(QSize, client);
    Inspect(which, [&](QWidget &window) {
        const Wanted placed = [&](const XWindowFacts &facts) {
            return (outer.isEmpty() || facts.Outer().size() == outer) &&
                   (client.isEmpty() || facts.Client.size() == client) && Centred(facts.Outer());
        };
        const auto facts = FactsOnceShown(window, placed);
        QVERIFY2(Shows(facts, placed), qPrintable(Describe(facts)));
    });
}

void TestXServer::storedOuterWindowComesBack_data()
{
    QTest::addColumn<QRect>("stored"); // none: no control file
    QTest::addColumn<QRect>("opens");  // none: 450 x 274, centred

    const QRect area = ScreenArea();
    QTest::newRow("designed size") << QRect() << QRect();
    QTest::newRow("a stored size") << QRect(80, 100, 500, 300) << QRect(80, 100, 500, 300);
    QTest::newRow("bigger than the screen") << QRect(area.topLeft(), QSize(6000, 5000)) << area;
}

// The window opens at the stored outer size and position, frame included,
// writes its outer size and position back, and a window that reads that
// file opens at the same outer rectangle.
void TestXServer::storedOuterWindowComesBack()
{
    QFETCH(QRect, stored);
    QFETCH(QRect, opens);
    if (!stored.isNull()) {
        TControlFileContent content;
        content.Height = stored.height();
        content.Width = stored.width();
        content.Top = stored.top();
        content.Left = stored.left();
        content.ColWidths = {120, 120, 120, 120, 120};
        QFile file(ControlFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(WrittenText(content)) > 0);
    }

    QRect first;
    {
        TMainForm form;
        form.show();
        const Wanted placed = [&opens](const XWindowFacts &facts) {
            return opens.isNull() ? facts.Outer().size() == QSize(450, 274) && Centred(facts.Outer())
                                  : facts.Outer() == opens;
        };
        const auto facts = FactsOnceShown(form, placed);
        QVERIFY2(Shows(facts, placed), qPrintable(Describe(facts)));
        first = facts->Outer();
        form.ExitBtn->click();
        QVERIFY(!form.isVisible());
    }
    QCOMPARE(WrittenOuter(), first);

    TMainForm again;
    again.show();
    const Wanted same = [&first](const XWindowFacts &shown) { return shown.Outer() == first; };
    const auto facts = FactsOnceShown(again, same);
    QVERIFY2(Shows(facts, same), qPrintable(Describe(facts)));
    again.ExitBtn->click();
    QCOMPARE(WrittenOuter(), first);
}

void TestXServer::focusSelectsNoRow_data()
{
    QTest::addColumn<FocusArrival>("arrival");

    QTest::newRow("a sweep in a fresh window") << FocusArrival::SweepInFreshWindow;
    QTest::newRow("handed over by the disabled reload button") << FocusArrival::FromDisabledReload;
    QTest::newRow("handed over in a sweep by F5") << FocusArrival::SweepKey;
    QTest::newRow("the window activated again") << FocusArrival::Reactivation;
    QTest::newRow("Tab into the table") << FocusArrival::TabKey;
}

// However the table gets the focus, with success counts in its rows to
// offer, no row is selected and modify and delete stay disabled.
void TestXServer::focusSelectsNoRow()
{
    QFETCH(FocusArrival, arrival);
    ScriptedPlatform echoes;
    TMainForm form;
    SetHosts(form, {"192.0.2.1", "192.0.2.2", "192.0.2.3"});
    platform::TStringGrid &grid = *form.MainViewSGrid;
    form.show();
    if (arrival == FocusArrival::SweepInFreshWindow) {
        // The table takes the focus from the disabled reload button before
        // the window is active, and gets it once it is.
        form.RetrieveBtn->click();
        QVERIFY(Activate(form));
        QVERIFY(WaitForSweepEnd(form));
    } else {
        QVERIFY(Activate(form));
        form.RetrieveBtn->click();
        QVERIFY(WaitForSweepEnd(form));
        QVERIFY(form.RetrieveBtn->hasFocus());
        switch (arrival) {
        case FocusArrival::FromDisabledReload:
            form.RetrieveBtn->click();
            QVERIFY(grid.hasFocus());
            QVERIFY(WaitForSweepEnd(form));
            break;
        case FocusArrival::SweepKey: {
            QSignalSpy sweeps(form.SweepEngine, &TSweepEngine::finished);
            QVERIFY(RunXTool({"xdotool", "key", "F5"}));
            QTRY_COMPARE_WITH_TIMEOUT(sweeps.count(), 1, XTimeoutMs);
            QVERIFY(WaitForSweepEnd(form));
            break;
        }
        case FocusArrival::Reactivation: {
            QWidget other;
            other.show();
            QVERIFY(Activate(other));
            grid.setFocus();
            QVERIFY(Activate(form));
            QVERIFY(grid.hasFocus());
            break;
        }
        case FocusArrival::TabKey:
            QVERIFY(RunXTool({"xdotool", "key", "Tab"}));
            QTRY_VERIFY_WITH_TIMEOUT(grid.hasFocus(), XTimeoutMs);
            break;
        case FocusArrival::SweepInFreshWindow:
            break;
        }
    }
    QCOMPARE(form.SelectedRow, 0);
    QVERIFY(!form.ModHostBtn->isEnabled());
    QVERIFY(!form.DelHostBtn->isEnabled());
    QVERIFY(!grid.selectionModel()->hasSelection());
    QCOMPARE(grid.Row(), 0);
}

// A real click on a row selects it, and a key moves the selection on.
void TestXServer::operatorStillSelects()
{
    ScriptedPlatform echoes;
    TMainForm form;
    SetHosts(form, {"192.0.2.1", "192.0.2.2", "192.0.2.3"});
    platform::TStringGrid &grid = *form.MainViewSGrid;
    form.show();
    QVERIFY(Activate(form));
    form.RetrieveBtn->click();
    QVERIFY(WaitForSweepEnd(form));
    // Clicked where the window stands once placed.
    const Wanted placed = [](const XWindowFacts &shown) { return Centred(shown.Outer()); };
    const auto facts = FactsOnceShown(form, placed);
    QVERIFY2(Shows(facts, placed), qPrintable(Describe(facts)));

    const QRect cell = grid.visualRect(grid.model()->index(1, SuccessColumn));
    const QPoint at = grid.viewport()->mapTo(&form, cell.center());
    QVERIFY(RunXTool({"xdotool", "mousemove", "--window", QString::number(form.winId()), QString::number(at.x()),
                      QString::number(at.y()), "click", "1"}));
    QTRY_COMPARE_WITH_TIMEOUT(form.SelectedRow, 2, XTimeoutMs);
    QCOMPARE(grid.Row(), 2);
    QVERIFY(form.ModHostBtn->isEnabled());
    QVERIFY(form.DelHostBtn->isEnabled());

    QVERIFY(RunXTool({"xdotool", "key", "Down"}));
    QTRY_COMPARE_WITH_TIMEOUT(form.SelectedRow, 3, XTimeoutMs);
    QCOMPARE(grid.Row(), 3);
}

QTEST_MAIN(TestXServer)
#include "tst_xserver.moc"
