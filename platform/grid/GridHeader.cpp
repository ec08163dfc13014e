/*
 * Paints each header section as grid cell (column, 0) through the shared cell painter, as fixed,
 * unselected and unfocused.
 */
#include "platform/grid/GridHeader.h"

namespace platform {

GridHeader::GridHeader(TCellPainter painter, QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent),
      Paint(std::move(painter))
{
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    Paint(painter, rect, logicalIndex, 0, TGridDrawState{false, false, true});
}

} // namespace platform
