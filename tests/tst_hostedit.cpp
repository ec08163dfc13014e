// Adding, modifying, deleting and selecting host rows, and their order;
// the panel's commands from keys.
#include "dialogs/hostadd.h"
#include "dialogs/info.h"
#include "monitor/HostOrder.h"
#include "monitor/main.h"
#include "platform/app/Application.h"
#include "platform/text/Cp932.h"
#include "settings/MonitorSettings.h"
#include "tests/support/EditTyping.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/WindowDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using Rows = QList<QStringList>;

namespace {

using platform::Application;

void AnswerHost(const QString &host, const QString &note, int result = 1)
{
    Application::AnswerNextModal([=](QDialog &dialog) {
        auto &hostDialog = dynamic_cast<THostAddDlg &>(dialog);
        hostDialog.HostNameEdit->setText(host);
        hostDialog.NoteEdit->setText(note);
        return result;
    });
}

// Answers the next information dialog and keeps what it showed.
void AnswerInfo(int result, QString *message = nullptr)
{
    Application::AnswerNextModal([=](QDialog &dialog) {
        if (message)
            *message = dynamic_cast<TInfoDlg &>(dialog).Label2->text();
        return result;
    });
}

QWidget *NextTabStop(QWidget *widget)
{
    QWidget *next = widget->nextInFocusChain();
    while (next != widget && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

// How many of the modify and delete buttons are enabled: always both or none.
int EditButtonsEnabled(TMainForm &form)
{
    return int(form.ModHostBtn->isEnabled()) + int(form.DelHostBtn->isEnabled());
}

// The window shown and active with two hosts, the second selected by a
// click on the table, which has the focus.
bool ShowWithRowSelected(TMainForm &form)
{
    SetHosts(form, {"10.0.0.1", "10.0.0.2"});
    form.show();
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form))
        return false;
    ClickCell(form, HostColumn, 2);
    form.MainViewSGrid->setFocus();
    return form.SelectedRow == 2 && form.MainViewSGrid->hasFocus();
}

} // namespace

class TestHostEdit : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        MonitorSettings = TMonitorSettings{};
        MonitorSettings.pingWait = 0;
        Application::StartRecording();
    }
    void cleanup() { Application::StopRecording(); }

    void byteOrder_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("greater");
        QTest::newRow("digits by byte, not value") << "10.0.0.2"
                                                   << "10.0.0.10" << true;
        QTest::newRow("upper case before lower") << "alpha"
                                                 << "Zeta" << true;
        QTest::newRow("prefix first") << "host"
                                      << "hos" << true;
        QTest::newRow("prefix not greater") << "hos"
                                            << "host" << false;
        QTest::newRow("ASCII before Japanese") << "ホスト"
                                               << "zzz" << true;
        QTest::newRow("equal") << "same"
                               << "same" << false;
        QTest::newRow("empty first") << "a"
                                     << "" << true;
    }

    void byteOrder()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(bool, greater);
        QCOMPARE(HostTextGreater(platform::ToCp932(left), platform::ToCp932(right)), greater);
    }

    void everyCommandSorts_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("add, cancelled") << "add";
        QTest::newRow("add with an empty name") << "add empty";
        QTest::newRow("modify, cancelled") << "modify";
        QTest::newRow("modify with an empty name") << "modify empty";
        QTest::newRow("delete, cancelled") << "delete";
    }

    // Equal hosts end in the order the exchanges leave them.
    void everyCommandSorts()
    {
        QFETCH(QString, command);
        TMainForm form;
        SetHostRows(form, {{"b", "first"}, {"b", "second"}, {"a", ""}, {"10.0.0.2", ""}, {"10.0.0.10", ""}});
        form.SelectedRow = 1;
        if (command == "add")
            AnswerHost("ignored", "", 2);
        else if (command.endsWith("empty"))
            AnswerHost("", "dropped note");
        else if (command == "modify")
            AnswerHost("ignored", "", 2);
        else
            AnswerInfo(2);
        if (command.startsWith("add"))
            form.AddHostBtn->click();
        else if (command.startsWith("modify"))
            form.ModHostBtnClick(form.ModHostBtn);
        else
            form.DelHostBtnClick(form.DelHostBtn);
        QCOMPARE(TableRows(form),
                 (Rows{{"10.0.0.10", ""}, {"10.0.0.2", ""}, {"a", ""}, {"b", "second"}, {"b", "first"}}));
        const QStringList expected =
            command.endsWith("empty")
                ? QStringList{"message: ホストを登録するにはホスト名またはIPアドレスを入力して下さい"}
                : QStringList{};
        QCOMPARE(Application::Messages(), expected);
    }

    void addThroughTheRealDialog()
    {
        TMainForm form;
        SetHostRows(form, {{"m.example", ""}});
        QString caption;
        bool hostFieldFocused = false;
        WhenModalOpens<THostAddDlg>([&](THostAddDlg &dialog) {
            caption = dialog.windowTitle();
            hostFieldFocused = QApplication::focusWidget() == dialog.HostNameEdit;
            QTest::keyClicks(dialog.HostNameEdit, "a.example");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClicks(QApplication::focusWidget(), "rack 2");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        Application::StopRecording();
        form.AddHostBtn->click();
        QCOMPARE(caption, QString("ホストの追加"));
        QVERIFY(hostFieldFocused);
        QCOMPARE(TableRows(form), (Rows{{"a.example", "rack 2"}, {"m.example", ""}}));
        QCOMPARE(form.MainViewSGrid->RowCount(), 4);
    }

    void hostDialogLayout()
    {
        THostAddDlg dialog;
        QCOMPARE(dialog.size(), QSize(313, 113));
        QCOMPARE(dialog.OKBtn->geometry(), QRect(79, 84, 75, 25));
        QCOMPARE(dialog.CancelBtn->geometry(), QRect(167, 84, 75, 25));
        QCOMPARE(dialog.HostNameEdit->geometry(), QRect(160, 12, 121, 20));
        QCOMPARE(dialog.NoteEdit->geometry(), QRect(80, 44, 201, 20));
        QCOMPARE(dialog.CancelBtn->text(), QString("ｷｬﾝｾﾙ"));
        QCOMPARE(dialog.Label2->text(), QString("備　　　考"));
        QVERIFY(dialog.OKBtn->isDefault());
        QCOMPARE(NextTabStop(dialog.HostNameEdit), dialog.OKBtn);
        QCOMPARE(NextTabStop(dialog.OKBtn), dialog.CancelBtn);
        QCOMPARE(NextTabStop(dialog.CancelBtn), dialog.NoteEdit);
        QCOMPARE(NextTabStop(dialog.NoteEdit), dialog.HostNameEdit);
        WhenModalOpens<THostAddDlg>([&](THostAddDlg &shown) {
            QCOMPARE(&shown, &dialog);
            QCOMPARE(QApplication::focusWidget(), dialog.HostNameEdit);
            QTest::keyClick(dialog.HostNameEdit, Qt::Key_Escape);
        });
        QCOMPARE(dialog.exec(), 2);
    }

    void addedTextsKeptExactly_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("spaces only") << "   ";
        QTest::newRow("surrounding spaces and case") << " Host.Example ";
        QTest::newRow("half-width katakana") << "ｷｬﾝｾﾙ";
    }

    void addedTextsKeptExactly()
    {
        QFETCH(QString, host);
        TMainForm form;
        AnswerHost(host, "note");
        form.AddHostBtn->click();
        QCOMPARE(TableRows(form), (Rows{{host, "note"}}));
    }

    void unstorableCharacterNamedInTheDialog_data()
    {
        QTest::addColumn<bool>("modify"); // else add
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<bool>("inNote");     // the character's field, else the host's
        QTest::addColumn<QString>("character");
        QTest::addColumn<Rows>("rows"); // the table after the command

        const Rows unchanged{{"a", "n"}};
        QTest::newRow("add: in the host")
            << false << "host😀x"
            << "n2"
            << "ホスト名に、保存できない文字「😀」(U+1F600)が含まれています。" << false << "😀" << unchanged;
        QTest::newRow("add: in the note")
            << false << "h"
            << "備考这"
            << "備考に、保存できない文字「这」(U+8FD9)が含まれています。" << true << "这" << unchanged;
        QTest::newRow("add: in both, the host named")
            << false << "a¥b"
            << "😀"
            << "ホスト名に、保存できない文字「¥」(U+00A5)が含まれています。" << false << "¥" << unchanged;
        QTest::newRow("modify: in the note")
            << true << "a"
            << "n😀"
            << "備考に、保存できない文字「😀」(U+1F600)が含まれています。" << true << "😀" << unchanged;
        QTest::newRow("add: JIS forms stored as the code page's")
            << false << "b〜c"
            << "−5 ‖ ¢£¬" << QString() << false << QString() << Rows{{"a", "n"}, {"b～c", "－5 ∥ ￠￡￢"}};
        QTest::newRow("modify: JIS forms stored as the code page's")
            << true << "a〜"
            << "−1" << QString() << false << QString() << Rows{{"a～", "－1"}};
    }

    // OK with a character the control file cannot store keeps the dialog
    // open with what was typed, names the first such character in a real
    // message box and selects it in its field, which gets the focus.
    void unstorableCharacterNamedInTheDialog()
    {
        QFETCH(bool, modify);
        QFETCH(QString, host);
        QFETCH(QString, note);
        QFETCH(QString, message);
        QFETCH(bool, inNote);
        QFETCH(QString, character);
        QFETCH(Rows, rows);
        TMainForm form;
        SetHostRows(form, {{"a", "n"}});
        form.SelectedRow = 1;
        QString told;
        bool open = false;
        QString shownHost, shownNote, selected;
        bool fieldFocused = false;
        WhenModalOpens<THostAddDlg>([&](THostAddDlg &dialog) {
            // Message boxes are real while the dialog is open, and recorded
            // once it has closed.
            Application::StopRecording();
            Retype(dialog.HostNameEdit, host);
            Retype(dialog.NoteEdit, note);
            if (!message.isEmpty())
                WhenModalOpens<QMessageBox>([&](QMessageBox &box) {
                    told = box.text();
                    box.button(QMessageBox::Ok)->click();
                });
            QTest::keyClick(dialog.NoteEdit, Qt::Key_Return);
            open = dialog.isVisible();
            shownHost = dialog.HostNameEdit->text();
            shownNote = dialog.NoteEdit->text();
            QLineEdit *field = inNote ? dialog.NoteEdit : dialog.HostNameEdit;
            fieldFocused = dialog.focusWidget() == field;
            selected = field->selectedText();
            if (open)
                dialog.CancelBtn->click();
            Application::StartRecording();
        });
        if (modify)
            form.ModHostBtnClick(form.ModHostBtn);
        else
            form.AddHostBtn->click();
        QCOMPARE(Application::Messages(), QStringList{});
        QCOMPARE(told, message);
        QCOMPARE(open, !message.isEmpty());
        if (open) {
            QCOMPARE(shownHost, host);
            QCOMPARE(shownNote, note);
            QVERIFY(fieldFocused);
            QCOMPARE(selected, character);
        }
        QCOMPARE(TableRows(form), rows);
    }

    void fullTable_data()
    {
        QTest::addColumn<int>("hosts");
        QTest::newRow("255 hosts: the 256th is added") << 255;
        QTest::newRow("256 hosts: the notice") << 256;
    }

    void fullTable()
    {
        QFETCH(int, hosts);
        TMainForm form;
        Rows rows;
        for (int i = hosts; i >= 1; --i) // descending, so a sort would show
            rows << QStringList{QString("h%1").arg(i, 3, 10, QChar('0')), ""};
        SetHostRows(form, rows);
        if (hosts == 255) {
            AnswerHost("new", "");
            form.AddHostBtn->click();
            QCOMPARE(form.MainViewSGrid->RowCount(), MaxHosts + 2);
            QCOMPARE(TableRows(form).last(), (QStringList{"new", ""}));
            return;
        }
        QString message, caption;
        bool cancelShown = true;
        int okLeft = 0;
        WhenModalOpens<TInfoDlg>([&](TInfoDlg &dialog) {
            message = dialog.Label2->text();
            caption = dialog.windowTitle();
            cancelShown = dialog.CancelBtn->isVisible();
            okLeft = dialog.OKBtn->x();
            dialog.OKBtn->click();
        });
        Application::StopRecording();
        form.AddHostBtn->click();
        QCOMPARE(message, QString("ホストの登録数は 256件までです。"));
        QCOMPARE(caption, QString("インフォメーション"));
        QVERIFY(!cancelShown);
        QCOMPARE(okLeft, 120);
        QCOMPARE(TableRows(form), rows);
    }

    void modifyKeepsResultsAndDisablesButtons()
    {
        TMainForm form;
        SetHostRows(form, {{"2", "3", "10.0.0.1", "a", "1"}, {"", "", "", "c", "3"}}, SuccessColumn);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        ClickCell(form, HostColumn, 1);
        QCOMPARE(EditButtonsEnabled(form), 2);
        QString shownHost;
        Application::AnswerNextModal([&](QDialog &dialog) {
            auto &hostDialog = dynamic_cast<THostAddDlg &>(dialog);
            shownHost = hostDialog.HostNameEdit->text();
            hostDialog.HostNameEdit->setText("z");
            return 1;
        });
        form.ModHostBtn->click();
        QCOMPARE(shownHost, QString("a"));
        QCOMPARE(TableRows(form, SuccessColumn), (Rows{{"", "", "", "c", "3"}, {"2", "3", "10.0.0.1", "z", "1"}}));
        QCOMPARE(EditButtonsEnabled(form), 0);
    }

    void deleteShiftsWholeRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<Rows>("left");
        QTest::newRow("middle row") << 2 << Rows{{"1", "1", "x", "a", "n1"}, {"0", "1", "y", "c", "n3"}};
        QTest::newRow("last row") << 3 << Rows{{"1", "1", "x", "a", "n1"}, {"", "", "", "b", "n2"}};
        QTest::newRow("first row") << 1 << Rows{{"", "", "", "b", "n2"}, {"0", "1", "y", "c", "n3"}};
    }

    void deleteShiftsWholeRows()
    {
        QFETCH(int, row);
        QFETCH(Rows, left);
        TMainForm form;
        SetHostRows(form, {{"1", "1", "x", "a", "n1"}, {"", "", "", "b", "n2"}, {"0", "1", "y", "c", "n3"}},
                    SuccessColumn);
        form.SelectedRow = row;
        form.ModHostBtn->setEnabled(true);
        form.DelHostBtn->setEnabled(true);
        QString message;
        AnswerInfo(1, &message);
        form.DelHostBtn->click();
        QCOMPARE(message, QString("%1を削除してもいいですか？").arg(QChar('a' + row - 1)));
        QCOMPARE(TableRows(form, SuccessColumn), left);
        QCOMPARE(form.MainViewSGrid->RowCount(), 4);
        QCOMPARE(form.MainViewSGrid->Rows(3), std::vector<std::string>(HostColumnCount));
        QCOMPARE(EditButtonsEnabled(form), 0);
    }

    void deleteThroughTheRealDialog_data()
    {
        QTest::addColumn<QList<Qt::Key>>("keys"); // typed where the focus is
        QTest::addColumn<int>("rowCount");
        QTest::newRow("Enter on OK") << QList<Qt::Key>{Qt::Key_Return} << 2;
        // The focused button takes Enter, not the default one.
        QTest::newRow("Enter on Cancel") << QList<Qt::Key>{Qt::Key_Tab, Qt::Key_Return} << 3;
        QTest::newRow("Esc") << QList<Qt::Key>{Qt::Key_Escape} << 3;
    }

    void deleteThroughTheRealDialog()
    {
        QFETCH(QList<Qt::Key>, keys);
        QFETCH(int, rowCount);
        TMainForm form;
        SetHostRows(form, {{"only", ""}});
        form.SelectedRow = 1;
        bool cancelShown = false;
        int okLeft = 0;
        WhenModalOpens<TInfoDlg>([&](TInfoDlg &dialog) {
            cancelShown = dialog.CancelBtn->isVisible();
            okLeft = dialog.OKBtn->x();
            QVERIFY(dialog.Label1->isHidden());
            for (const Qt::Key key : keys)
                QTest::keyClick(QApplication::focusWidget(), key);
        });
        Application::StopRecording();
        form.DelHostBtnClick(form.DelHostBtn);
        QVERIFY(cancelShown);
        QCOMPARE(okLeft, 79);
        QCOMPARE(form.MainViewSGrid->RowCount(), rowCount);
    }

    void cancelledDeleteKeepsSelection()
    {
        TMainForm form;
        SetHostRows(form, {{"a", ""}, {"b", ""}});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        ClickCell(form, HostColumn, 2);
        AnswerInfo(2);
        form.DelHostBtn->click();
        QCOMPARE(TableRows(form).size(), 2);
        QCOMPARE(EditButtonsEnabled(form), 2);
        QCOMPARE(form.SelectedRow, 2);
    }

    void selectionOffersCells()
    {
        TMainForm form;
        SetHostRows(form, {{"a", ""}, {"b", "note"}});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        ClickCell(form, NoteColumn, 1); // an empty note
        QCOMPARE(EditButtonsEnabled(form), 0);
        QCOMPARE(form.SelectedRow, 0);
        ClickCell(form, NoteColumn, 2);
        QCOMPARE(EditButtonsEnabled(form), 2);
        QCOMPARE(form.SelectedRow, 2);
        ClickCell(form, HostColumn, 3); // the blank row
        QCOMPARE(form.SelectedRow, 2);
        QCOMPARE(form.MainViewSGrid->Row(), 2);
        // Before a sweep the success column is empty, so keys cannot move the row.
        form.MainViewSGrid->setFocus();
        QTest::keyClick(form.MainViewSGrid, Qt::Key_Up);
        QCOMPARE(form.SelectedRow, 2);
        QCOMPARE(form.MainViewSGrid->Row(), 2);
        form.MainViewSGrid->SetCell(SuccessColumn, 1, "1");
        QTest::keyClick(form.MainViewSGrid, Qt::Key_Up);
        QCOMPARE(form.SelectedRow, 1);
    }

    void keysClickTheirButtons_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("button"); // its caption
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("tableFocused"); // else the reload button
        QTest::addColumn<bool>("sweeps");
        QTest::addColumn<QString>("opens"); // the dialog the key opened, as shown

        const QString modify = "host dialog: 10.0.0.2";
        const QString confirm = "information: 10.0.0.2を削除してもいいですか？";
        QTest::newRow("F5 sweeps") << int(Qt::Key_F5) << "再読込" << true << true << true << QString();
        QTest::newRow("F5, reload disabled") << int(Qt::Key_F5) << "再読込" << false << true << false << QString();
        QTest::newRow("Insert adds") << int(Qt::Key_Insert) << "追加" << true << true << false << "host dialog: ";
        QTest::newRow("Insert, add disabled") << int(Qt::Key_Insert) << "追加" << false << true << false << QString();
        QTest::newRow("F2 modifies") << int(Qt::Key_F2) << "変更" << true << true << false << modify;
        QTest::newRow("F2 from the reload button") << int(Qt::Key_F2) << "変更" << true << false << false << modify;
        QTest::newRow("F2, modify disabled") << int(Qt::Key_F2) << "変更" << false << true << false << QString();
        QTest::newRow("Enter modifies") << int(Qt::Key_Return) << "変更" << true << true << false << modify;
        QTest::newRow("keypad Enter modifies") << int(Qt::Key_Enter) << "変更" << true << true << false << modify;
        QTest::newRow("Enter, modify disabled") << int(Qt::Key_Return) << "変更" << false << true << false << QString();
        QTest::newRow("Enter on the reload button")
            << int(Qt::Key_Return) << "変更" << true << false << false << QString();
        QTest::newRow("Delete deletes") << int(Qt::Key_Delete) << "削除" << true << true << false << confirm;
        QTest::newRow("Delete, delete disabled")
            << int(Qt::Key_Delete) << "削除" << false << true << false << QString();
    }

    // A key does what a click on its button does, and nothing while the
    // button is disabled, even with a row selected.
    void keysClickTheirButtons()
    {
        QFETCH(int, key);
        QFETCH(QString, button);
        QFETCH(bool, enabled);
        QFETCH(bool, tableFocused);
        QFETCH(bool, sweeps);
        QFETCH(QString, opens);
        ScriptedPlatform platform;
        TMainForm form;
        QVERIFY(ShowWithRowSelected(form));
        QAbstractButton *target = PanelButton(form, button);
        QVERIFY(target);
        target->setEnabled(enabled);
        QWidget *focus = tableFocused ? static_cast<QWidget *>(form.MainViewSGrid) : form.RetrieveBtn;
        focus->setFocus();
        QVERIFY(focus->hasFocus());
        QString opened;
        Application::AnswerNextModal([&opened](QDialog &dialog) {
            if (auto *host = qobject_cast<THostAddDlg *>(&dialog))
                opened = "host dialog: " + host->HostNameEdit->text();
            else if (auto *info = qobject_cast<TInfoDlg *>(&dialog))
                opened = "information: " + info->Label2->text();
            else
                opened = QString::fromLatin1(dialog.metaObject()->className());
            return 2;
        });

        QTest::keyClick(focus, Qt::Key(key));
        QCOMPARE(form.PendingCount > 0, sweeps);
        QCOMPARE(opened, opens);
        if (sweeps)
            QVERIFY(WaitForSweepEnd(form));
        QCOMPARE(TableRows(form), (Rows{{"10.0.0.1", ""}, {"10.0.0.2", ""}}));
    }

    void enterInDialogsOpenedByKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("host"); // typed into the host dialog
        QTest::addColumn<Rows>("rows");

        QTest::newRow("Insert, then Enter in the host dialog")
            << int(Qt::Key_Insert) << "10.0.0.3" << Rows{{"10.0.0.1", ""}, {"10.0.0.2", ""}, {"10.0.0.3", ""}};
        QTest::newRow("F2, then Enter in the host dialog")
            << int(Qt::Key_F2) << "10.0.0.20" << Rows{{"10.0.0.1", ""}, {"10.0.0.20", ""}};
        QTest::newRow("Enter, then Enter in the host dialog")
            << int(Qt::Key_Return) << "10.0.0.20" << Rows{{"10.0.0.1", ""}, {"10.0.0.20", ""}};
        QTest::newRow("Delete, then Enter in the confirmation") << int(Qt::Key_Delete) << "" << Rows{{"10.0.0.1", ""}};
    }

    // Enter in a dialog a key opened is the dialog's own: it answers that
    // dialog, once, and the command goes on as after a click.
    void enterInDialogsOpenedByKeys()
    {
        QFETCH(int, key);
        QFETCH(QString, host);
        QFETCH(Rows, rows);
        TMainForm form;
        QVERIFY(ShowWithRowSelected(form));
        Application::StopRecording();
        const auto answer =
            WhenModalOpens(key == Qt::Key_Delete ? TInfoDlg::staticMetaObject : THostAddDlg::staticMetaObject,
                           ModalReady::Active, [&host](QWidget &dialog) {
                               if (auto *hostDialog = qobject_cast<THostAddDlg *>(&dialog))
                                   Retype(hostDialog->HostNameEdit, host);
                               QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                           });
        QTest::keyClick(form.MainViewSGrid, Qt::Key(key));
        QVERIFY2(answer.Given(), qPrintable(answer.Failure()));
        QCOMPARE(TableRows(form), rows);
    }

    void informationSign()
    {
        TInfoDlg dialog;
        const QImage sign = dialog.Image1->pixmap().toImage();
        QCOMPARE(sign.size(), QSize(30, 30));
        QCOMPARE(dialog.Image1->geometry(), QRect(8, 8, 30, 30));
        QCOMPARE(qAlpha(sign.pixel(0, 29)), 0);
        QCOMPARE(qAlpha(sign.pixel(0, 0)), 0);
        QCOMPARE(QColor(sign.pixel(15, 0)), QColor(Qt::black)); // the outline
        QCOMPARE(QColor(sign.pixel(7, 15)), QColor(Qt::yellow));
        QCOMPARE(QColor(sign.pixel(14, 7)), QColor(Qt::black)); // the dot of the i
        QCOMPARE(QColor(sign.pixel(14, 10)), QColor(Qt::yellow));
        QCOMPARE(QColor(sign.pixel(14, 18)), QColor(Qt::black)); // its stem
    }

    // Rows moved during a sweep carry their state: later reports land with
    // their host, and a deleted host's reports are dropped.
    void editsDuringSweep()
    {
        ScriptedPlatform platform;
        MonitorSettings.pingCount = 2;
        TMainForm form;
        SetHostRows(form, {{"10.0.0.5", ""}, {"10.0.0.7", ""}});
        platform.Hold();
        form.RetrieveBtn->click();
        QTRY_COMPARE(platform.Sends().size(), size_t{2});

        AnswerHost("10.0.0.1", "");
        form.AddHostBtn->click(); // sorts in above both
        form.SelectedRow = 3;
        AnswerInfo(1);
        form.DelHostBtnClick(form.DelHostBtn); // 10.0.0.7
        platform.Release();
        QVERIFY(WaitForSweepEnd(form));

        QCOMPARE(TableRows(form, SuccessColumn),
                 (Rows{{"", "", "", "10.0.0.1", ""}, {"2", "2", "10.0.0.5", "10.0.0.5", ""}}));
        QCOMPARE(form.MainViewSGrid->Rows(3), std::vector<std::string>(HostColumnCount));
        QCOMPARE(form.AttemptCount[SlotOf(1)], 0);
        QCOMPARE(form.AttemptCount[SlotOf(2)], 2);

        // The next sweep covers the rows as they stand now.
        platform.Release();
        form.RetrieveBtn->click();
        QVERIFY(WaitForSweepEnd(form));
        QCOMPARE(TableRows(form, SuccessColumn)[0], (QStringList{"2", "2", "10.0.0.1", "10.0.0.1", ""}));
    }
};

QTEST_MAIN(TestHostEdit)
#include "tst_hostedit.moc"
