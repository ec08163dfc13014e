/*
 * Passes each cell of the view to the stored painter callback with its rect, column, row and
 * selection and focus state, and reports one fixed size for every cell.
 */
#include "platform/grid/GridCellDelegate.h"

namespace platform {

GridCellDelegate::GridCellDelegate(TCellPainter painter, QSize cellSize, QObject *parent)
    : QAbstractItemDelegate(parent),
      Paint(std::move(painter)),
      CellSize(cellSize)
{
}

void GridCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The state's third flag is always passed as false.
    const TGridDrawState state{option.state.testFlag(QStyle::State_Selected),
                               option.state.testFlag(QStyle::State_HasFocus), false};
    Paint(painter, option.rect, index.column(), index.row() + 1, state);
}

QSize GridCellDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const { return CellSize; }

} // namespace platform
