/*
 * Keeps the brush, font and font colour on the canvas and mirrors font and colour to an attached
 * painter, so settings made while detached apply at the next Attach.
 */
#include "platform/grid/Canvas.h"

#include <QPainter>

namespace platform {

void TCanvas::Attach(QPainter *painter)
{
    // The painter must be non-null, since it is used at once.
    Painter = painter;
    Painter->setFont(TextFont);
    Painter->setPen(TextColor);
}

void TCanvas::Detach() { Painter = nullptr; }

void TCanvas::SetFontColor(const QColor &color)
{
    TextColor = color;
    if (Painter)
        Painter->setPen(color);
}

void TCanvas::SetFont(const QFont &font)
{
    TextFont = font;
    if (Painter)
        Painter->setFont(font);
}

void TCanvas::FillRect(const QRect &rect)
{
    if (Painter)
        Painter->fillRect(rect, Brush);
}

} // namespace platform
