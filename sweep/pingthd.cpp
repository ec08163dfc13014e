#include "sweep/pingthd.h"

#include "echo/PqICMP.h"

TPingThread::TPingThread(std::string hostText, int32_t hostRow, TPqICMP *pinger)
    : HostText(std::move(hostText)),
      HostRow(hostRow),
      Pinger(pinger)
{
}

void TPingThread::run()
{
    Execute();
    if (OnTerminate)
        OnTerminate();
}

void TPingThread::Execute()
{
    try {
        Pinger->Address = HostText;
        Pinger->Ping();
    } catch (...) {
        // The run is over either way; the completion still reaches the
        // window, which is all the sweep needs to end.
    }
}
