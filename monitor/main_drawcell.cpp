// The host table's cell painting: each host row coloured by its latest
// sweep's outcome, over the grid's standard painting.
#include "monitor/main.h"

#include "monitor/OutcomeColour.h"
#include "platform/grid/Colors.h"
#include "platform/grid/DrawText.h"

void TMainForm::MainViewSGridDrawCell(QObject *, int ACol, int ARow, const QRect &Rect, platform::TGridDrawState)
{
    platform::TCanvas &canvas = MainViewSGrid->Canvas();
    // The active group, as the grid's standard painting uses.
    const QPalette &colors = MainViewSGrid->palette();

    QRect textRect = Rect;
    // Black, as always, on a light theme; on a dark one the palette's own
    // text colour, which black would hardly stand out from.
    const bool darkTheme = colors.color(QPalette::Active, QPalette::Window).lightnessF() < 0.5;
    canvas.SetFontColor(darkTheme ? colors.color(QPalette::Active, ARow == 0 ? QPalette::ButtonText : QPalette::Text)
                                  : platform::clBlack);
    // Every cell gets its base colour, not only a selected one: this takes
    // the selection colour off, and covers the whole cell, so the grid's
    // standard fill and text are left out.
    canvas.SetBrushColor(colors.color(QPalette::Active, ARow == 0 ? QPalette::Button : QPalette::Base));
    canvas.FillRect(Rect);
    if (ARow != 0 && ARow != MainViewSGrid->RowCount() - 1) {
        if (const auto outcome =
                OutcomeColour(MainViewSGrid->Cell(SuccessColumn, ARow), MainViewSGrid->Cell(AttemptColumn, ARow))) {
            canvas.SetBrushColor(*outcome);
            canvas.FillRect(Rect);
            // The outcome colours are light on any theme.
            canvas.SetFontColor(platform::clBlack);
        }
    }
    platform::InflateRect(textRect, -2, -1);
    const unsigned format = ARow == 0 ? platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE : 0;
    platform::DrawTextA(canvas.Handle(), MainViewSGrid->Cell(ACol, ARow), -1, textRect, format);
}
