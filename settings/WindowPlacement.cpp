/*
 * Collects the window values the control file gives and fits them to the screens. StoreWindowValue
 * builds a TStoredWindow one value at a time. PlaceWindow and ColumnWidthOf then clamp those
 * values against the screens' available areas, using 64-bit sums where a stored position could
 * overflow.
 */
#include "settings/WindowPlacement.h"

#include <algorithm>

namespace {

int Dimension(int stored, int designed, int available)
{
    // For example, stored 0, designed 800 and available 600 gives 600; an empty area still allows
    // 1.
    return std::clamp(stored > 0 ? stored : designed, 1, std::max(available, 1));
}

QSize SizeWithin(QSize stored, QSize designed, const QRect &area)
{
    return {Dimension(stored.width(), designed.width(), area.width()),
            Dimension(stored.height(), designed.height(), area.height())};
}

// In 64 bits: a stored position may lie anywhere a 32-bit integer reaches.
bool Holds(const QRect &area, QPoint position, QSize size)
{
    const int64_t left = position.x();
    const int64_t top = position.y();
    return left >= area.left() && top >= area.top() && left + size.width() <= int64_t{area.left()} + area.width() &&
           top + size.height() <= int64_t{area.top()} + area.height();
}

} // namespace

void StoreWindowValue(TStoredWindow &stored, TWindowValue which, int32_t value, QPoint origin)
{
    // A lone Top keeps origin's x; a later Left then replaces it.
    const QPoint position = stored.Position.value_or(origin);
    switch (which) {
    case TWindowValue::Height:
        stored.Size.setHeight(value);
        break;
    case TWindowValue::Width:
        stored.Size.setWidth(value);
        break;
    case TWindowValue::Top:
        stored.Position = QPoint(position.x(), value);
        break;
    case TWindowValue::Left:
        stored.Position = QPoint(value, position.y());
        break;
    }
}

TWindowPlacement PlaceWindow(const TStoredWindow &stored, QSize designed, const QList<QRect> &screens)
{
    if (screens.isEmpty())
        return {designed, std::nullopt};
    if (stored.Position) {
        // The size is fitted to each screen in turn, so a screen that is too small for the window
        // can still hold a smaller fitted one.
        for (const QRect &area : screens) {
            const QSize size = SizeWithin(stored.Size, designed, area);
            if (Holds(area, *stored.Position, size))
                return {size, stored.Position};
        }
    }
    return {SizeWithin(stored.Size, designed, screens.first()), std::nullopt};
}

std::optional<int> ColumnWidthOf(int32_t stored, const QList<QRect> &screens)
{
    // Negative hides the column; clamping it would show it again.
    if (stored < 0)
        return stored;
    if (screens.isEmpty())
        return std::nullopt;
    int widest = 0;
    for (const QRect &area : screens)
        widest = std::max(widest, area.width());
    return std::min(stored, widest);
}
