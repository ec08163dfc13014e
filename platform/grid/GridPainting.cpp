/*
 * Draws the grid's standard look around what a cell's handler draws: the default fill and text,
 * the raised edges of header cells, and the focus frame round the current row.
 */
#include "platform/grid/GridPainting.h"

#include "platform/grid/Canvas.h"
#include "platform/grid/DrawText.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWidget>

namespace platform {

void DrawDefaultCell(TCanvas &canvas, const QRect &rect, const std::string &text)
{
    canvas.FillRect(rect);
    // Only the left and top edges move, so a 100 by 15 cell leaves a 98 by 13 text area.
    QRect textRect = rect.adjusted(2, 2, 0, 0);
    DrawTextA(canvas.Handle(), text, -1, textRect, DT_NOPREFIX);
}

void DrawRaisedEdges(QPainter *painter, const QRect &rect, const QPalette &palette, bool vertical, bool horizontal)
{
    const QColor light = palette.color(QPalette::Active, QPalette::Light);
    const QColor dark = palette.color(QPalette::Active, QPalette::Dark);
    if (horizontal) {
        // Each edge is a 1 px strip; rect.bottom() and rect.right() are the last pixels inside
        // rect, so every strip stays within the cell.
        painter->fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), light);
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), dark);
    }
    if (vertical) {
        painter->fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), light);
        painter->fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), dark);
    }
}

void DrawFocusFrame(QPainter *painter, const QRect &rect, const QWidget *widget, const QStyle *style,
                    const QColor &background)
{
    QStyleOptionFocusRect option;
    // Takes the widget's palette, state and direction first, so the rect and focus flags set next
    // override them.
    option.initFrom(widget);
    option.rect = rect;
    // Shown whenever the grid has focus, not only after keyboard navigation.
    option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    option.backgroundColor = background;
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &option, painter, widget);
}

} // namespace platform
