// The sweep: every host row pinged at once, one worker per row, run by the
// sweep engine; the window keeps the rows, their counts and the buttons.
#include "monitor/main.h"

#include "platform/app/Application.h"
#include "platform/text/Exception.h"
#include "platform/text/IntegerConversion.h"
#include "sweep/HostTally.h"
#include "sweep/SweepEngine.h"

#include <QPushButton>
#include <QToolButton>

namespace {

void EndSweepWhenNonePending(TMainForm &form)
{
    if (form.PendingCount > 0)
        return;
    form.RetrieveBtn->setEnabled(true);
    if (form.isActiveWindow())
        form.RetrieveBtn->setFocus();
}

} // namespace

void TMainForm::RetrieveBtnClick(QObject *) { StartSweep(); }

void TMainForm::pingTimerTimer(QObject *)
{
    if (RetrieveBtn->isEnabled())
        StartSweep();
}

void TMainForm::StartSweep()
{
    DelHostBtn->setEnabled(false);
    ModHostBtn->setEnabled(false);
    const int hosts = HostRowCount();
    PendingCount = 0;
    if (hosts <= 0)
        return;
    RetrieveBtn->setEnabled(false);

    try {
        for (int row = 1; row <= hosts; ++row) {
            MainViewSGrid->SetCell(MessageColumn, row, "Ping!");
            AttemptCount[SlotOf(row)] = 0;
            FailureCount[SlotOf(row)] = 0;
            MainViewSGrid->SetCell(SuccessColumn, row, "0");
            MainViewSGrid->SetCell(AttemptColumn, row, "0");
            MainViewSGrid->RepaintRow(row);

            TPqICMP *pinger = SweepEngine->AddHost(MainViewSGrid->Cell(HostColumn, row), row, MonitorSettings);
            // The previous sweep's component: its worker ended before this
            // sweep could start.
            SweepEngine->Release(RowPinger[SlotOf(row)]);
            RowPinger[SlotOf(row)] = pinger;
            ++PendingCount;
        }
    } catch (...) {
        // The rows set up so far run as usual and end the sweep.
        if (PendingCount == 0)
            RetrieveBtn->setEnabled(true);
        SweepEngine->StartWorkers();
        throw;
    }
    SweepEngine->StartWorkers();
}

void TMainForm::PingReply(QObject *Sender, int32_t Status, const std::string &IPAddress, int32_t, uint8_t)
{
    int row = 0;
    for (int candidate = 1; candidate <= HostRowCount(); ++candidate)
        if (RowPinger[SlotOf(candidate)] == Sender) {
            row = candidate;
            break;
        }
    if (row == 0)
        return;

    int32_t &attempts = AttemptCount[SlotOf(row)];
    int32_t &failures = FailureCount[SlotOf(row)];
    MainViewSGrid->SetCell(MessageColumn, row, CountReport(attempts, failures, Status, IPAddress));
    MainViewSGrid->SetCell(SuccessColumn, row, platform::IntToStr(attempts - failures));
    MainViewSGrid->SetCell(AttemptColumn, row, platform::IntToStr(attempts));
    MainViewSGrid->RepaintRow(row);
}

void TMainForm::PingThreadDone(TPingThread *)
{
    --PendingCount;
    EndSweepWhenNonePending(*this);
}

// Workers that could not start count as done, so the sweep ends with the
// others; the operator learns which limit held them back.
void TMainForm::PingThreadsNotStarted(int32_t Count, const QString &Message)
{
    PendingCount -= Count;
    EndSweepWhenNonePending(*this);
    platform::Application::ShowException(platform::Exception(Message.toStdString()));
}
