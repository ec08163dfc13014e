// The application object: exception display, simple message box, modal showing.
#include "platform/app/Application.h"
#include "platform/text/Exception.h"
#include "platform/text/FinalPeriod.h"
#include "tests/support/WindowDriver.h"

#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>
#include <QTest>

namespace {

// What the watched box showed, kept for comparison once its exec() has returned.
struct SeenBox {
    QString Caption;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
};

// Reads the modal message box that the next call opens, then presses OK.
void WatchNextBox(SeenBox &seen)
{
    // Must be called before the call that opens the box, because the answer waits for the box's
    // own event loop.
    WhenModalOpens<QMessageBox>([&seen](QMessageBox &box) {
        seen = {box.windowTitle(), box.text(), box.icon()};
        box.button(QMessageBox::Ok)->click();
    });
}

} // namespace

class TestApplication : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function, so a recording test that fails midway does not leave
    // recording on for the tests after it.
    void cleanup() { platform::Application::StopRecording(); }

    // The period is added after a letter, Japanese text, a Japanese full stop and a slash, but not
    // after a period, an exclamation mark or a hyphen; empty text stays empty.
    void finalPeriod_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Japanese sentence") << "ファイル a は開けません"
                                           << "ファイル a は開けません.";
        QTest::newRow("ends in a Japanese stop") << "出来ませんでした。"
                                                 << "出来ませんでした。.";
        QTest::newRow("ends in a letter") << "General failure"
                                          << "General failure.";
        QTest::newRow("ends in a period") << "done."
                                          << "done.";
        QTest::newRow("ends in a sign before the period") << "what!"
                                                          << "what!";
        QTest::newRow("ends in a hyphen") << "a-"
                                          << "a-";
        QTest::newRow("ends in a slash") << "a/"
                                         << "a/.";
        QTest::newRow("empty") << ""
                               << "";
    }

    void finalPeriod()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(platform::WithFinalPeriod(message), shown);
    }

    // The message gains a final period in the box, and the caption is the application's title.
    void exceptionDisplayShowsErrorBox()
    {
        SeenBox seen;
        WatchNextBox(seen);
        platform::Application::ShowException(platform::Exception("'x' は整数ではありません"));
        QCOMPARE(seen.Caption, QString("Quorvel V0.99"));
        QCOMPARE(seen.Text, QString("'x' は整数ではありません."));
        QCOMPARE(seen.Icon, QMessageBox::Critical);
    }

    // Unlike the error box, the information box shows the text with no period added.
    void simpleMessageBoxShowsInformation()
    {
        SeenBox seen;
        WatchNextBox(seen);
        platform::Application::ShowMessage("ホストを登録するには");
        QCOMPARE(seen.Caption, QString("Quorvel V0.99"));
        QCOMPARE(seen.Text, QString("ホストを登録するには"));
        QCOMPARE(seen.Icon, QMessageBox::Information);
    }

    // The dialog runs its real exec(), and the code given to done() comes back unchanged from
    // ShowModal.
    void modalDialogRunsForReal()
    {
        QDialog dialog;
        WhenModalOpens<QDialog>([&dialog](QDialog &shown) {
            QCOMPARE(&shown, &dialog);
            shown.done(2);
        });
        QCOMPARE(platform::Application::ShowModal(dialog), 2);
    }

    // While recording, messages and errors are kept with "message:" and "error:" prefixes, and the
    // error gains its final period. No box is answered here, so a box that opened would leave the
    // test waiting.
    void recordingKeepsMessagesAndAnswersDialogs()
    {
        platform::Application::StartRecording();
        platform::Application::ShowMessage("one");
        // Guarded returns a callable, which is invoked at once; the thrown exception goes into the
        // recording and does not leave the test.
        platform::Guarded([] { throw platform::Exception("two"); })();
        QDialog dialog;
        // The answer function's return value becomes ShowModal's result, without any timer or
        // event loop.
        platform::Application::AnswerNextModal([](QDialog &shown) {
            shown.setObjectName("answered");
            return 1;
        });
        QCOMPARE(platform::Application::ShowModal(dialog), 1);
        QCOMPARE(dialog.objectName(), QString("answered"));
        QCOMPARE(platform::Application::Messages(), (QStringList{"message: one", "error: two."}));
    }
};

// Creates the application object and runs every private slot as a test, with cleanup after each
// one.
QTEST_MAIN(TestApplication)
#include "tst_application.moc"
