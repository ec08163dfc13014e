// The end of the session closes the main window by its ordinary path: the
// modal dialogs and message boxes open at the time first, each cancelled and
// its command returned, then the window, once, saving the control file.
#include "dialogs/hostadd.h"
#include "dialogs/option.h"
#include "monitor/SessionEnd.h"
#include "monitor/main.h"
#include "platform/app/Application.h"
#include "platform/app/Edit.h"
#include "settings/ControlFile.h"
#include "tests/support/ControlFileText.h"
#include "tests/support/EditTyping.h"
#include "tests/support/WindowDriver.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <sys/file.h>

namespace {

// What opens the modal dialogs, if any, and asks for the end of the session
// from inside the last of them; what became of each answer.
using Opener = std::function<QList<ModalAnswer>(TMainForm &, TSessionEnd &)>;

QByteArray ReadFile()
{
    QFile file(ControlFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A window of its own size and place, with hosts in order: a save over the
// file, which the window reads first, turns it into the writer's form.
TControlFileContent Stored()
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    TControlFileContent content;
    content.Height = 300;
    content.Width = 500;
    content.Top = screen.top() + 30;
    content.Left = screen.left() + 40;
    content.ColWidths = {30, 40, 50, 60, 70};
    content.Hosts = {{"a.example", ""}, {"b.example", "second"}};
    return content;
}

void WriteStored()
{
    QFile file(ControlFile);
    const QByteArray bytes = HandEditedText(Stored());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Counts the window's close events, and the modal widgets open at each.
class CloseWatch : public QObject {
public:
    explicit CloseWatch(QWidget *window) { window->installEventFilter(this); }

    int Closes = 0;
    int ClosesUnderModal = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Close) {
            ++Closes;
            ClosesUnderModal += QApplication::activeModalWidget() != nullptr;
        }
        return false;
    }
};

// A window whose close tells the operator something in a message box, as a
// save over a file that was not read whole does, and then closes.
class TellingWindow : public QWidget {
public:
    bool Told = false;

protected:
    void closeEvent(QCloseEvent *) override
    {
        platform::Application::ShowMessage(QStringLiteral("saved, and a copy kept"));
        Told = true;
    }
};

// Answers the next message box once everything posted before has run, the
// session end's own closing included; whether it was open still.
ModalAnswer WhenBoxOpens(bool &stayedOpen, QString &text)
{
    return WhenModalOpens<QMessageBox>(
        [&stayedOpen, &text](QMessageBox &box) {
            QCoreApplication::sendPostedEvents();
            stayedOpen = box.isVisible();
            text = box.text();
            if (stayedOpen)
                box.accept();
        },
        ModalReady::Shown);
}

} // namespace

Q_DECLARE_METATYPE(Opener)

class TestSessionEnd : public QObject {
    Q_OBJECT

    QTemporaryDir WorkDir;

private slots:
    void initTestCase()
    {
        QVERIFY(WorkDir.isValid());
        QVERIFY(QDir::setCurrent(WorkDir.path()));
    }
    void init() { WriteStored(); }

    void closesAfterModals_data();
    void closesAfterModals();
    void requestWhileWindowIsBuilt();
    void failedSaveKeepsWindowOpen();
    void noticeTheCloseShowsIsClosed();
};

void TestSessionEnd::closesAfterModals_data()
{
    QTest::addColumn<Opener>("open");

    QTest::newRow("nothing open") << Opener([](TMainForm &, TSessionEnd &end) {
        end.Request();
        return QList<ModalAnswer>{};
    });
    QTest::newRow("options dialog, a value changed") << Opener([](TMainForm &form, TSessionEnd &end) {
        const ModalAnswer answer = WhenModalOpens<TOptionDlg>([&end](TOptionDlg &dialog) {
            Retype(dialog.CountEdt, "7");
            end.Request();
        });
        form.OptionBtn->click();
        return QList<ModalAnswer>{answer};
    });
    QTest::newRow("host dialog, a host typed") << Opener([](TMainForm &form, TSessionEnd &end) {
        const ModalAnswer answer = WhenModalOpens<THostAddDlg>([&end](THostAddDlg &dialog) {
            Retype(dialog.HostNameEdit, "new.example");
            end.Request();
        });
        form.AddHostBtn->click();
        return QList<ModalAnswer>{answer};
    });
    // The field's check shows its message over the options dialog: the box
    // goes first, then the dialog.
    QTest::newRow("message box over the options dialog") << Opener([](TMainForm &form, TSessionEnd &end) {
        ModalAnswer box;
        const ModalAnswer options = WhenModalOpens<TOptionDlg>([&end, &box](TOptionDlg &dialog) {
            Retype(dialog.CountEdt, "abc");
            box = WhenModalOpens<QMessageBox>([&end](QMessageBox &) { end.Request(); }, ModalReady::Shown);
            QTest::keyClick(dialog.CountEdt, Qt::Key_Tab);
            QTRY_VERIFY(!dialog.isVisible());
        });
        form.OptionBtn->click();
        return QList<ModalAnswer>{box, options};
    });
}

void TestSessionEnd::closesAfterModals()
{
    QFETCH(Opener, open);
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    CloseWatch watch(&form);
    TSessionEnd end;
    end.SetWindow(&form);

    for (const ModalAnswer &answer : open(form, end))
        QVERIFY2(answer.Given(), qPrintable(answer.Failure()));
    QTRY_VERIFY(!form.isVisible());

    QCOMPARE(watch.Closes, 1);
    QCOMPARE(watch.ClosesUnderModal, 0);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // Nothing the dialogs held was taken: the file is the window as it was.
    QCOMPARE(ReadFile(), WrittenText(Stored()));
}

// A signal that comes while the window is being built, a start-up error box
// open, say, closes it once it is up.
void TestSessionEnd::requestWhileWindowIsBuilt()
{
    TSessionEnd end;
    end.Request();
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    CloseWatch watch(&form);

    end.SetWindow(&form);
    QTRY_VERIFY(!form.isVisible());
    QCOMPARE(watch.Closes, 1);
    QCOMPARE(ReadFile(), WrittenText(Stored()));
}

// As at any close: the error is shown, and stays until it is answered, and
// the window stays open.
void TestSessionEnd::failedSaveKeepsWindowOpen()
{
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QFile locked(ControlFile);
    QVERIFY(locked.open(QIODevice::ReadOnly));
    QCOMPARE(flock(locked.handle(), LOCK_EX), 0);
    TSessionEnd end;
    end.SetWindow(&form);

    bool stayedOpen = false;
    QString shown;
    const ModalAnswer answer = WhenBoxOpens(stayedOpen, shown);
    end.Request();

    QVERIFY2(answer.Given(), qPrintable(answer.Failure()));
    QVERIFY(stayedOpen);
    QCOMPARE(shown, "ファイル quorvel.ini を作成できません.\n書き込み先: " + QDir::currentPath() + "/quorvel.ini");
    QVERIFY(form.isVisible());
    QCOMPARE(ReadFile(), HandEditedText(Stored()));
}

// No one may be there to read it.
void TestSessionEnd::noticeTheCloseShowsIsClosed()
{
    TellingWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TSessionEnd end;
    end.SetWindow(&window);
    bool stayedOpen = true;
    QString shown;
    const ModalAnswer answer = WhenBoxOpens(stayedOpen, shown);

    end.Request();

    QVERIFY2(answer.Given(), qPrintable(answer.Failure()));
    QCOMPARE(shown, QStringLiteral("saved, and a copy kept"));
    QVERIFY(!stayedOpen);
    QVERIFY(window.Told);
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(TestSessionEnd)
#include "tst_sessionend.moc"
