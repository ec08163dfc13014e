#include "sweep/pingthd.h"

#include "echo/PqICMP.h"

namespace {

// The system's default stack is 8 MiB, mapped and unmapped for every worker
// of every sweep. A worker's deepest use measured about 15 KiB, and 25 KiB
// with a name lookup on its own stack (where no lookup thread could start);
// this leaves ten times that. Sanitizers' frames are many times larger, so
// their builds keep the default (0).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif
constexpr uint WorkerStackSize = Sanitized ? 0 : 256 * 1024;

} // namespace

TPingThread::TPingThread(std::string hostText, int32_t hostRow, TPqICMP *pinger)
    : HostText(std::move(hostText)),
      HostRow(hostRow),
      Pinger(pinger)
{
    setStackSize(WorkerStackSize);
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
