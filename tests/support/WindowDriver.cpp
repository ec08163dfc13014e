/*
 * Test helpers that reach into TMainForm's grid and buttons directly. Host rows are written and
 * read as Unicode and converted to and from code page 932 at the grid. Sweeps are awaited in a
 * local event loop, and modal dialogs are answered by a zero-delay timer that fires inside their
 * own exec().
 */
#include "tests/support/WindowDriver.h"

#include "monitor/main.h"
#include "platform/text/Cp932.h"
#include "sweep/SweepEngine.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

void SetHostRows(TMainForm &form, const QList<QStringList> &rows, int firstColumn)
{
    platform::TStringGrid &grid = *form.MainViewSGrid;
    // Row 0 is the header and one blank row follows the hosts: three hosts make five grid rows.
    grid.SetRowCount(static_cast<int>(rows.size()) + 2);
    for (int row = 1; row <= rows.size(); ++row)
        for (int column = 0; column < HostColumnCount; ++column)
            grid.SetCell(column, row, platform::ToCp932(rows[row - 1].value(column - firstColumn)));
}

void SetHosts(TMainForm &form, const QStringList &hosts)
{
    QList<QStringList> rows;
    for (const QString &host : hosts)
        rows << QStringList{host};
    SetHostRows(form, rows);
}

// Leaves out the header and the trailing blank row.
int HostRowCount(const TMainForm &form) { return form.MainViewSGrid->RowCount() - 2; }

QStringList RowCells(const TMainForm &form, int row, int first, int last)
{
    QStringList cells;
    for (int column = first; column <= last; ++column)
        cells << platform::FromCp932(form.MainViewSGrid->Cell(column, row));
    return cells;
}

QList<QStringList> TableRows(const TMainForm &form, int firstColumn)
{
    QList<QStringList> rows;
    for (int row = 1; row <= HostRowCount(form); ++row)
        rows << RowCells(form, row, firstColumn, NoteColumn);
    return rows;
}

void ClickCell(TMainForm &form, int column, int row)
{
    platform::TStringGrid &grid = *form.MainViewSGrid;
    // The header is no row of the grid's model.
    const QRect cell = grid.visualRect(grid.model()->index(row - 1, column));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
}

QAbstractButton *PanelButton(const TMainForm &form, const QString &caption)
{
    for (auto *button : form.Panel1->findChildren<QAbstractButton *>())
        if (button->text() == caption)
            return button;
    return nullptr;
}

// The loop exits with 0 on finished and 1 on the timer. Both connections are tied to the loop, so
// neither fires once this call returns.
bool WaitForSweepEnd(TMainForm &form, int timeoutMs)
{
    if (form.SweepEngine->Running()) {
        QEventLoop loop;
        QObject::connect(form.SweepEngine, &TSweepEngine::finished, &loop, [&loop] { loop.exit(0); });
        QTimer::singleShot(timeoutMs, &loop, [&loop] { loop.exit(1); });
        if (loop.exec() != 0) {
            qWarning("the sweep did not end within %d ms", timeoutMs);
            return false;
        }
    }
    // Checked even when no sweep ran, so a stuck pending count is caught at once.
    if (form.PendingCount != 0 || !form.RetrieveBtn->isEnabled()) {
        qWarning("the sweep has ended, but the window shows %d rows pending and the reload button %s",
                 form.PendingCount, form.RetrieveBtn->isEnabled() ? "enabled" : "disabled");
        return false;
    }
    return true;
}

bool ModalAnswer::Given() const { return Shared->Given; }

QString ModalAnswer::Failure() const { return Shared->Failure; }

ModalAnswer WhenModalOpens(const QMetaObject &type, ModalReady ready, std::function<void(QWidget &)> act)
{
    ModalAnswer answer;
    // A zero-delay timer runs once control reaches an event loop, which is the dialog's exec()
    // when the caller opens one right after this call. The state is shared by pointer, so the
    // returned answer sees the result later.
    QTimer::singleShot(0, [state = answer.Shared, &type, ready, act = std::move(act)] {
        // QPointer, because the action may delete the dialog; the reject below is then skipped.
        const QPointer<QWidget> modal = QApplication::activeModalWidget();
        const QString wanted = QString::fromLatin1(type.className());
        const bool inTest = QTest::currentTestFunction() != nullptr;
        bool acted = false;
        if (!modal)
            state->Failure = "no " + wanted + " came up";
        else if (!type.cast(modal))
            state->Failure = QString::fromLatin1(modal->metaObject()->className()) + " came up, not " + wanted;
        else if (ready == ModalReady::Active && !QTest::qWaitForWindowActive(modal))
            state->Failure = wanted + " never became the active window";
        else {
            act(*modal);
            acted = true;
        }

        bool leftOpen = false;
        // A dialog still visible is rejected so that its exec() returns and the test goes on.
        if (auto *dialog = qobject_cast<QDialog *>(modal.data()); dialog && dialog->isVisible()) {
            leftOpen = true;
            dialog->reject();
        }
        // A check that failed in the action has said so already.
        if (acted && leftOpen && !(inTest && QTest::currentTestFailed()))
            state->Failure = wanted + " was left open";
        state->Given = acted && !leftOpen;
        // Outside a test function the failure is only kept in the answer.
        if (!state->Failure.isEmpty() && inTest)
            QTest::qFail(qPrintable(state->Failure), __FILE__, __LINE__);
    });
    return answer;
}
