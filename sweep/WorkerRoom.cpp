#include "sweep/WorkerRoom.h"

#include "platform/net/ResourceLimits.h"
#include "sweep/HostTable.h"

#include <QThread>
#include <algorithm>
#include <limits>

namespace {

// Qt's own thread pools start up to one thread per core each when they
// need them (the raster engine waits for its pool's to paint a window), and
// its platform plugin, D-Bus and GLib a few more.
int64_t ThreadsKeptForQt() { return 2 * int64_t{QThread::idealThreadCount()} + 4; }

// For the files the window opens (the control file, fonts) and name lookups.
constexpr int64_t DescriptorsKept = 32;
constexpr int64_t DescriptorsPerWorker = 2;

} // namespace

TWorkerRoom WorkerRoom()
{
    TWorkerRoom room{std::numeric_limits<int64_t>::max(), TWorkerShortage::None};
    if (const auto threads = platform::ThreadsLeft(MaxHosts + ThreadsKeptForQt())) {
        room.Workers = std::max<int64_t>(0, *threads - ThreadsKeptForQt());
        room.Limit = TWorkerShortage::Threads;
    }
    if (const auto descriptors = platform::DescriptorsLeft()) {
        const int64_t workers = std::max<int64_t>(0, *descriptors - DescriptorsKept) / DescriptorsPerWorker;
        if (workers < room.Workers)
            room = {workers, TWorkerShortage::Descriptors};
    }
    return room;
}

QString NotStartedMessage(TWorkerShortage why, int count)
{
    switch (why) {
    case TWorkerShortage::Threads:
        return QStringLiteral("スレッド数の上限 (ulimit -u) に達したため、%1 件のホストに ping できませんでした。")
            .arg(count);
    case TWorkerShortage::Descriptors:
        return QStringLiteral(
                   "開けるファイル数の上限 (ulimit -n) に達したため、%1 件のホストに ping できませんでした。")
            .arg(count);
    case TWorkerShortage::None:
    case TWorkerShortage::ThreadStart:
        break;
    }
    return QStringLiteral("スレッドを開始できなかったため、%1 件のホストに ping できませんでした。").arg(count);
}
