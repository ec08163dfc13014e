/*
 * Declares the main window. Its widgets are public pointers that the other monitor files use
 * directly. Per-host counters and pinger pointers sit in fixed arrays indexed by slot, and the
 * handlers are defined across several monitor source files. The per-slot state is kept in step
 * with the grid's host rows whenever rows are added, sorted or deleted.
 */
#pragma once

#include "platform/grid/StringGrid.h"
#include "settings/ControlFileKeeper.h"
#include "sweep/HostTable.h"

#include <QWidget>
#include <array>
#include <cstdint>
#include <string>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class TPingThread;
class TPqICMP;
class TSweepEngine;

namespace platform {
class TOuterPlacement;
} // namespace platform

// The main window: the host table, its command buttons and the sweep timer.
class TMainForm : public QWidget {
    Q_OBJECT

public:
    // AOwner becomes the Qt parent.
    explicit TMainForm(QWidget *AOwner = nullptr);
    ~TMainForm() override;

    QFrame *Panel1;
    QToolButton *AddHostBtn;
    QToolButton *DelHostBtn;
    QToolButton *OptionBtn;
    platform::TStringGrid *MainViewSGrid;
    QToolButton *ModHostBtn;
    QToolButton *ExitBtn;
    QPushButton *RetrieveBtn;
    QLabel *Label1;
    QLabel *Label2;
    QTimer *pingTimer;
    // Runs the workers of every sweep and hands their reports to the window.
    TSweepEngine *SweepEngine;

    // The headless run reads this: zero, with RetrieveBtn enabled, means the sweep has ended.
    int32_t PendingCount = 0;
    // One entry per host row, indexed through SlotOf. The exit status takes attempts less failures
    // as the answered echoes.
    std::array<int32_t, MaxHosts> AttemptCount{};
    std::array<int32_t, MaxHosts> FailureCount{};
    // Set when a non-empty cell is selected. The modify and delete commands act on this row and
    // check it again, as a sweep may move rows in the meantime.
    int32_t SelectedRow = 0;
    // The component pinging each row, or null. On delete it is handed to the engine rather than
    // dropped.
    std::array<TPqICMP *, MaxHosts> RowPinger{};

    void FormCreate(QObject *Sender);
    void FormResize(QObject *Sender);
    void FormClose(QObject *Sender);
    void ExitBtnClick(QObject *Sender);
    void RetrieveBtnClick(QObject *Sender);
    void pingTimerTimer(QObject *Sender);
    void MainViewSGridDrawCell(QObject *Sender, int ACol, int ARow, const QRect &Rect, platform::TGridDrawState State);
    void AddHostBtnClick(QObject *Sender);
    void ModHostBtnClick(QObject *Sender);
    void DelHostBtnClick(QObject *Sender);
    void MainViewSGridSelectCell(QObject *Sender, int ACol, int ARow, bool &CanSelect);
    void OptionBtnClick(QObject *Sender);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildComponents();
    void BindKeys();
    void LayOutComponents();
    void FitFillerColumn();
    void ProgramTimer();
    void SortHostRows(platform::TStringGrid *Grid, int32_t Column);
    void LoadControlFile();
    void SaveControlFile();
    void StartSweep();
    void PingReply(QObject *Sender, int32_t Status, const std::string &IPAddress, int32_t RTT, uint8_t TTL);
    void PingThreadDone(TPingThread *Sender);
    void PingThreadsNotStarted(int32_t Count, const QString &Message);
    // The rows between the title row and the blank row, at most MaxHosts.
    int HostRowCount() const;
    bool IsHostRow(int row) const;
    void AddHostRow(const std::string &host, const std::string &note);
    // These keep the per-slot arrays in step with grid rows that are swapped, shifted, added or
    // deleted.
    void SwapRowState(int first, int second);
    void MoveRowState(int from, int to);
    void ClearRowState(int row);
    void RetireRowState(int row);

    // Where the window opens and its outer size, frame included.
    platform::TOuterPlacement *Placement;
    // What the control file may hold when it is saved over.
    TControlFileKeeper ControlFileKeeper;
};
