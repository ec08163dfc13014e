// A control file's values as the window applies them: the geometry and the
// column widths through the functions that bound them to the screens, the
// timer's interval, and what a sweep gives its echo components. Whatever the
// file holds, each result stays within what those functions promise, with
// no overflow on the way, and a value that is no integer is named by a
// message of bounded length.
#include "platform/text/IntegerConversion.h"
#include "settings/ControlFile.h"
#include "settings/EchoSettings.h"
#include "settings/MonitorSettings.h"
#include "settings/WindowPlacement.h"

#include <QString>
#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <string_view>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// The available areas of three screens side by side, the primary first.
const QList<QRect> Screens{QRect(0, 0, 1920, 1040), QRect(1920, -200, 1280, 1024), QRect(-1024, 300, 1024, 768)};
// The widest of them.
const int WidestScreen = 1920;
const QSize Designed(450, 274);
// As many hosts as the window's table holds.
constexpr int HostLimit = 256;

bool Within(int64_t value, int64_t lowest, int64_t highest) { return value >= lowest && value <= highest; }

// Whether the area holds the window, worked out in 64 bits before any QRect
// is made of it.
bool Holds(const QRect &area, QPoint position, QSize size)
{
    return Within(position.x(), area.left(), int64_t{area.left()} + area.width() - size.width()) &&
           Within(position.y(), area.top(), int64_t{area.top()} + area.height() - size.height());
}

class WindowValues final : public TControlFileTarget {
public:
    void SetWindowValue(TWindowValue which, int32_t value) override
    {
        StoreWindowValue(Stored, which, value, QPoint());
        const TWindowPlacement placement = PlaceWindow(Stored, Designed, Screens);
        const QSize size = placement.Size;
        if (!placement.Position) {
            Require(Within(size.width(), 1, Screens.first().width()) &&
                    Within(size.height(), 1, Screens.first().height()));
            return;
        }
        // Placed only where the stored position was, on a screen that holds
        // the whole window at the size brought within that screen.
        Require(placement.Position == Stored.Position);
        const auto screen = std::find_if(Screens.begin(), Screens.end(),
                                         [&](const QRect &area) { return Holds(area, *placement.Position, size); });
        Require(screen != Screens.end() && Within(size.width(), 1, screen->width()) &&
                Within(size.height(), 1, screen->height()));
        Require(screen->contains(QRect(*placement.Position, size)));
    }

    void SetColWidth(int column, int32_t width) override
    {
        Require(Within(column, 0, StoredColumns - 1));
        const auto shown = ColumnWidthOf(width, Screens);
        Require(shown.has_value());
        // A negative width hides the column and is kept as stored.
        Require(*shown == (width < 0 ? width : std::min(width, WidestScreen)));
        Widths[static_cast<size_t>(column)] = *shown;
        // The filler column is fitted from their sum in an int, a hidden
        // column counting none.
        int64_t sum = 0;
        for (const int each : Widths)
            sum += std::max(each, 0);
        Require(sum <= INT_MAX);
    }

    void AddHost(const std::string &, const std::string &) override {}
    void LeaveOutHost() override {}

private:
    TStoredWindow Stored{std::nullopt, Designed};
    std::array<int, StoredColumns> Widths{};
};

void CheckSettings(const TMonitorSettings &settings)
{
    const auto interval = TimerIntervalOf(settings.AutoTime);
    Require(interval.has_value() == (settings.AutoTime > 0));
    if (interval)
        Require(*interval == std::min<int64_t>(int64_t{settings.AutoTime} * 60000, INT_MAX));

    const TEchoSettings echo = EchoSettingsOf(settings);
    Require(echo.NumberOfPings == settings.pingCount && echo.Delay == settings.pingWait &&
            echo.BlockSize == settings.pingSize);
    Require(echo.Timeout == std::max(settings.pingTimeOut, 0));
    Require(echo.TTL == (settings.pingTTL & 0xFF));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    platform::TStringList lines;
    lines.SetText(std::string_view(reinterpret_cast<const char *>(bytes), size));
    WindowValues target;
    TMonitorSettings settings;
    try {
        ApplyControlFile(lines, target, settings, HostLimit);
    } catch (const platform::EConvertError &error) {
        const QString message = QString::fromUtf8(error.what());
        const QString suffix = QStringLiteral("' は整数ではありません");
        Require(message.endsWith(suffix) && message.size() <= 1 + platform::ShownRefusedLength + 1 + suffix.size());
    }
    CheckSettings(settings);
    return 0;
}
