// Adding, modifying, deleting and selecting host rows; rows stay sorted.
#include "monitor/main.h"

#include "dialogs/hostadd.h"
#include "dialogs/info.h"
#include "monitor/HostOrder.h"
#include "platform/app/Application.h"
#include "platform/text/Cp932.h"
#include "platform/text/IntegerConversion.h"
#include "sweep/SweepEngine.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Shown when OK is pressed with an empty host name.
const QString NoHostName = QStringLiteral("ホストを登録するにはホスト名またはIPアドレスを入力して下さい");

// Cancelled and Refused both leave the table as it was; only Accepted fills host and note.
enum class HostEntry { Accepted, Cancelled, Refused };

// Shows the host dialog and reads what it gives: an empty host name is
// refused with a message and changes nothing. The dialog itself lets OK
// through only with texts the control file can store.
HostEntry AskHost(THostAddDlg &dialog, std::string &host, std::string &note)
{
    // Any result other than OK counts as a cancel.
    if (platform::Application::ShowModal(dialog) != TModalDialog::mrOk)
        return HostEntry::Cancelled;
    const QString hostText = dialog.HostNameEdit->text();
    if (hostText.isEmpty()) {
        platform::Application::ShowMessage(NoHostName);
        return HostEntry::Refused;
    }
    // Both texts are stored as Cp932, the encoding of the grid's cells.
    host = platform::ToCp932(hostText);
    note = platform::ToCp932(dialog.NoteEdit->text());
    return HostEntry::Accepted;
}

// With a single button, the cancel button is hidden and OK moves to x 120. Beside cancel it sits
// at x 79. The message goes in Label2, and Label1 is hidden.
void SetUpInformation(TInfoDlg &dialog, const QString &message, bool withCancel)
{
    dialog.setWindowTitle(QStringLiteral("インフォメーション"));
    dialog.CancelBtn->setVisible(withCancel);
    dialog.OKBtn->move(withCancel ? 79 : 120, dialog.OKBtn->y());
    dialog.Label1->hide();
    dialog.Label2->setText(message);
}

} // namespace

// For example, a RowCount of 5 means rows 1 to 3 are hosts and row 4 is the blank row.
int TMainForm::HostRowCount() const { return std::min(MainViewSGrid->RowCount() - 2, MaxHosts); }

bool TMainForm::IsHostRow(int row) const { return row >= 1 && row <= HostRowCount(); }

void TMainForm::AddHostBtnClick(QObject *)
{
    // The table is full with MaxHosts host rows plus the title and blank rows.
    if (MainViewSGrid->RowCount() >= MaxHosts + 2) {
        TInfoDlg dialog;
        SetUpInformation(dialog,
                         QStringLiteral("ホストの登録数は ") + QString::fromStdString(platform::IntToStr(MaxHosts)) +
                             QStringLiteral("件までです。"),
                         false);
        platform::Application::ShowModal(dialog);
        return;
    }
    {
        THostAddDlg dialog;
        std::string host, note;
        if (AskHost(dialog, host, note) == HostEntry::Accepted)
            AddHostRow(host, note);
    }
    // Sorting runs whichever way the dialog ended.
    SortHostRows(MainViewSGrid, HostColumn);
}

// Appends a host row above the blank row; its slot starts empty.
void TMainForm::AddHostRow(const std::string &host, const std::string &note)
{
    // The old blank row becomes the new host row, and the added last row is the new blank. For
    // example, rows title, A, blank (3 rows) grow to 4: row 2 gets the host and row 3 is blank.
    // The slot is cleared in case it still holds state from an earlier row.
    MainViewSGrid->SetRowCount(MainViewSGrid->RowCount() + 1);
    const int row = MainViewSGrid->RowCount() - 2;
    ClearRowState(row);
    MainViewSGrid->SetCell(HostColumn, row, host);
    MainViewSGrid->SetCell(NoteColumn, row, note);
}

void TMainForm::ModHostBtnClick(QObject *)
{
    {
        THostAddDlg dialog;
        // The dialog opens filled with the selected row's texts, converted from Cp932.
        dialog.HostNameEdit->setText(platform::FromCp932(MainViewSGrid->Cell(HostColumn, SelectedRow)));
        dialog.NoteEdit->setText(platform::FromCp932(MainViewSGrid->Cell(NoteColumn, SelectedRow)));
        std::string host, note;
        // A sweep may have moved or removed rows while the dialog was open.
        if (AskHost(dialog, host, note) == HostEntry::Accepted && IsHostRow(SelectedRow)) {
            MainViewSGrid->SetCell(HostColumn, SelectedRow, host);
            MainViewSGrid->SetCell(NoteColumn, SelectedRow, note);
        }
    }
    // Both buttons go off after any edit, so the operator must select again before the next modify
    // or delete.
    DelHostBtn->setEnabled(false);
    ModHostBtn->setEnabled(false);
    SortHostRows(MainViewSGrid, HostColumn);
}

void TMainForm::DelHostBtnClick(QObject *)
{
    {
        TInfoDlg dialog;
        SetUpInformation(dialog,
                         platform::FromCp932(MainViewSGrid->Cell(HostColumn, SelectedRow)) +
                             QStringLiteral("を削除してもいいですか？"),
                         true);
        if (platform::Application::ShowModal(dialog) == TModalDialog::mrOk && IsHostRow(SelectedRow)) {
            // The row's pinger is handed off before its slot is cleared.
            RetireRowState(SelectedRow);
            const int last = MainViewSGrid->RowCount() - 2;
            // Each row takes the one below it, and at row == last that is the blank row. For
            // example, with title, A, B, C, blank and A deleted, last is 3: row 1 gets B, row 2
            // gets C, row 3 gets the blank row. The final row is then dropped.
            for (int row = SelectedRow; row <= last; ++row) {
                MainViewSGrid->SetRows(row, MainViewSGrid->Rows(row + 1));
                // Only host rows carry state, so the blank row's copy moves none.
                if (row < last)
                    MoveRowState(row + 1, row);
            }
            ClearRowState(last);
            MainViewSGrid->SetRowCount(MainViewSGrid->RowCount() - 1);
            DelHostBtn->setEnabled(false);
            ModHostBtn->setEnabled(false);
        }
    }
    SortHostRows(MainViewSGrid, HostColumn);
}

void TMainForm::MainViewSGridSelectCell(QObject *, int ACol, int ARow, bool &CanSelect)
{
    // A cell with empty text, as in the blank row, cannot be selected, and the buttons keep their
    // state.
    if (MainViewSGrid->Cell(ACol, ARow).empty()) {
        CanSelect = false;
        return;
    }
    DelHostBtn->setEnabled(true);
    ModHostBtn->setEnabled(true);
    SelectedRow = ARow;
}

// Compares every pair of rows from the first non-fixed row to the last host row and swaps
// out-of-order pairs, leaving the blank row in place. A column outside the grid leaves the rows
// unsorted.
void TMainForm::SortHostRows(platform::TStringGrid *Grid, int32_t Column)
{
    if (Column < 0 || Column >= Grid->ColCount())
        return;
    const int first = Grid->FixedRows();
    const int last = Grid->RowCount() - 2;
    for (int i = first; i < last; ++i)
        for (int j = i + 1; j <= last; ++j)
            if (HostTextGreater(Grid->Cell(Column, i), Grid->Cell(Column, j))) {
                const auto row = Grid->Rows(i);
                Grid->SetRows(i, Grid->Rows(j));
                Grid->SetRows(j, row);
                // Per-row state exists only for the main grid, so only its swaps carry it along.
                if (Grid == MainViewSGrid)
                    SwapRowState(i, j);
            }
}

// The per-row state follows its row, so a running sweep's reports land with
// their host.
void TMainForm::SwapRowState(int first, int second)
{
    // Nothing is swapped unless both rows are host rows.
    if (!IsHostRow(first) || !IsHostRow(second))
        return;
    std::swap(AttemptCount[SlotOf(first)], AttemptCount[SlotOf(second)]);
    std::swap(FailureCount[SlotOf(first)], FailureCount[SlotOf(second)]);
    std::swap(RowPinger[SlotOf(first)], RowPinger[SlotOf(second)]);
}

void TMainForm::MoveRowState(int from, int to)
{
    // No range check: callers pass host rows only.
    AttemptCount[SlotOf(to)] = AttemptCount[SlotOf(from)];
    FailureCount[SlotOf(to)] = FailureCount[SlotOf(from)];
    RowPinger[SlotOf(to)] = RowPinger[SlotOf(from)];
}

void TMainForm::ClearRowState(int row)
{
    // The check is against MaxHosts, not the current host count, so a row just appended by
    // AddHostRow can be cleared.
    if (row < 1 || row > MaxHosts)
        return;
    AttemptCount[SlotOf(row)] = 0;
    FailureCount[SlotOf(row)] = 0;
    RowPinger[SlotOf(row)] = nullptr;
}

// A deleted row's component may still be running; the engine frees it once
// its worker has ended.
void TMainForm::RetireRowState(int row)
{
    SweepEngine->Release(RowPinger[SlotOf(row)]);
    ClearRowState(row);
}
