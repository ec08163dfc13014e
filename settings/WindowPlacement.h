#pragma once

#include "settings/ControlFile.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <optional>

// The window geometry and column widths the control file stored, taken only
// as far as the screens can show them. Screens are given by their available
// areas, the primary screen first. Values may be anything a 32-bit integer
// holds; nothing here overflows.

struct TStoredWindow {
    // Left and top, once the file gave either.
    std::optional<QPoint> Position;
    QSize Size;
};

// Takes one window value as the reader gives it; a position not given
// before starts from origin, the window's own.
void StoreWindowValue(TStoredWindow &stored, TWindowValue which, int32_t value, QPoint origin);

struct TWindowPlacement {
    QSize Size;
    // None: centred on its screen when first shown.
    std::optional<QPoint> Position;
};

// A height or width below 1 is no size: the designed one stands in for it.
// The size is brought within the screen the window opens on: the first
// screen that then holds the whole window at the stored position, else the
// primary screen, the window centred on it. With no screen at all, the
// designed size, centred.
TWindowPlacement PlaceWindow(const TStoredWindow &stored, QSize designed, const QList<QRect> &screens);

// A stored column width up to the widest screen, so that the column's right
// border can be brought into view; a negative width, which hides the
// column, as stored. None where there is no screen, the column keeping its
// own.
std::optional<int> ColumnWidthOf(int32_t stored, const QList<QRect> &screens);
