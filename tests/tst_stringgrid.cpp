// The string grid as real widgets on the offscreen platform: texts, geometry,
// what gets repainted, pixels from grab(), and refused selection moves.
#include "platform/grid/DrawText.h"
#include "platform/grid/StringGrid.h"
#include "platform/text/Cp932.h"
#include "tests/support/TextCountingDevice.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include <algorithm>

using platform::TGridDrawState;
using platform::TGridOption;
using platform::ToCp932;
using platform::TStringGrid;

// Registers std::string with the metatype system so QTest data columns of that type can be
// declared and read back with QFETCH.
Q_DECLARE_METATYPE(std::string)

namespace {

using Cells = QList<QPoint>; // (column, row) pairs

// The grid as the main window sets it up: whole rows, sizable columns, no
// lines, no ranges.
void UseMainWindowOptions(TStringGrid &grid)
{
    // After these five calls the view selects single whole rows, header sections resize
    // interactively and showGrid is false, as optionsMapToTheView checks.
    grid.AddOption(TGridOption::RowSelect);
    grid.AddOption(TGridOption::ColSizing);
    grid.RemoveOption(TGridOption::VertLine);
    grid.RemoveOption(TGridOption::HorzLine);
    grid.RemoveOption(TGridOption::RangeSelect);
}

// A shown grid that logs every cell OnDrawCell is called for, then lets
// Paint draw it.
struct PaintLog {
    // Its OnDrawCell is replaced in the constructor, so a test that assigns OnDrawCell itself, as
    // cellGeometry and selectedRowIsHighlighted do, bypasses the log and leaves painted empty.
    TStringGrid grid;
    // Every (column, row) handed to OnDrawCell since the last clear, in call order, duplicates
    // kept.
    Cells painted;
    // Set by the first OnDrawCell call and never reset, so Settle can tell the grid has painted at
    // least once.
    bool shown = false;
    // Optional extra drawing run after the cell is logged; tests set it to paint over the standard
    // painting, and a null Paint is skipped.
    std::function<void(int ACol, int ARow, const QRect &Rect, TGridDrawState State)> Paint;

    PaintLog()
    {
        // Six rows are the header row 0 plus body rows 1 to 5, which are model rows 0 to 4.
        grid.SetRowCount(6);
        // 700 by 200 holds five default 120 px columns (600 px) and six 15 px rows (90 px), so
        // every cell is painted without scrolling.
        grid.resize(700, 200);
        // Logs and flags the paint before delegating to Paint, so cells are recorded even when
        // Paint is null.
        grid.OnDrawCell = [this](QObject *, int ACol, int ARow, const QRect &Rect, TGridDrawState State) {
            painted.append(QPoint(ACol, ARow));
            shown = true;
            if (Paint)
                Paint(ACol, ARow, Rect, State);
        };
        grid.show();
    }

    // Waits for the first paint, then lets every paint due happen.
    bool Settle()
    {
        // Both waits use QTest's default timeout; returning false lets the caller's QVERIFY fail
        // instead of hanging.
        if (!QTest::qWaitForWindowExposed(&grid) || !QTest::qWaitFor([this] { return shown; }))
            return false;
        // Gives up to ten event-loop turns for pending paints. It succeeds on the first turn that
        // paints nothing and returns false if paints keep coming on every turn.
        for (int turn = 0; turn < 10; ++turn) {
            painted.clear();
            QCoreApplication::processEvents();
            if (painted.isEmpty())
                return true;
        }
        return false;
    }

    // The cells painted because of action: those of the first paint after
    // it and of one more event-loop turn, sorted by row and column.
    Cells PaintedBy(const std::function<void()> &action)
    {
        // Clearing first means only paints that follow the action are collected.
        painted.clear();
        action();
        // Waits for at least one paint. On a timeout the empty result fails any comparison with a
        // nonempty expectation.
        if (!QTest::qWaitFor([this] { return !painted.isEmpty(); }))
            return {};
        // One more turn collects paints queued right after the first one, so a single action's
        // cells are not split across calls.
        QCoreApplication::processEvents();
        Cells cells = painted;
        // Sorting by (row, column) makes comparisons independent of paint order. Duplicates are
        // kept, so a cell painted twice fails a one-cell expectation.
        std::sort(cells.begin(), cells.end(),
                  [](QPoint a, QPoint b) { return std::pair(a.y(), a.x()) < std::pair(b.y(), b.x()); });
        return cells;
    }
};

QColor Role(const QWidget &widget, QPalette::ColorRole role)
{
    // rgb() drops the alpha channel so the colour compares equal to opaque pixels read from
    // grab().
    return QColor(widget.palette().color(QPalette::Active, role).rgb());
}

QRect CellRect(const TStringGrid &grid, int ACol, int ARow)
{
    // Grid row ARow is model row ARow - 1 because row 0 lives in the horizontal header, so this
    // gives useful rectangles only for body rows.
    return grid.visualRect(grid.model()->index(ARow - 1, ACol));
}

QPoint CellCenter(const TStringGrid &grid, int ACol, int ARow) { return CellRect(grid, ACol, ARow).center(); }

// grab() renders the widget afresh into a pixmap, so the image reflects the current state rather
// than what was last shown on screen.
QImage Pixels(QWidget *widget) { return widget->grab().toImage(); }

// Rows of the selection model, as grid rows.
QList<int> SelectedRows(const TStringGrid &grid)
{
    QList<int> rows;
    // selectedRows() yields one index per fully selected row; adding 1 turns model rows into grid
    // rows.
    for (const QModelIndex &index : grid.selectionModel()->selectedRows())
        rows.append(index.row() + 1);
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A white image with text drawn in black by DrawTextA into rect.
QImage Drawn(const std::string &text, int length, QRect rect, unsigned format)
{
    // 120 by 50 just holds ShowingRect, whose right edge is x 119.
    QImage image(120, 50, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    // The length argument counts bytes, and -1 means up to the first zero byte, as
    // drawTextCountsBytesAndPrefixes checks.
    platform::DrawTextA(&painter, text, length, rect, format);
    return image;
}

// A cell's text area, as the main window's handler draws into it.
QRect ShowingRect() { return QRect(4, 4, 116, 13); }

// The smallest rectangle holding every pixel that is not white.
QRect Ink(const QImage &image)
{
    // Starts null; uniting a null QRect with a pixel yields that pixel, so the result stays empty
    // only for an all-white image.
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

} // namespace

// Each slot pair builds a fresh grid, or a shown one through PaintLog. Most _data slots feed the
// same-named test row by row through QFETCH.
class TestStringGrid : public QObject {
    Q_OBJECT

private slots:
    void textsRoundTrip_data();
    void textsRoundTrip();
    void outOfRangeIsIgnored_data();
    void outOfRangeIsIgnored();
    void countsKeepAndDiscardAtTheEnd();
    void wholeRowsRoundTrip();
    void optionsMapToTheView();

    // Repaint tests: which cells a single change sends through OnDrawCell.
    void oneWriteRepaintsOneCell_data();
    void oneWriteRepaintsOneCell();
    void repaintRowRepaintsThatRow_data();
    void repaintRowRepaintsThatRow();

    void cellGeometry_data();
    void cellGeometry();
    void columnWidthsAsSet_data();
    void columnWidthsAsSet();
    void noHorizontalScrollBar();

    // Pixel tests: the order in which standard painting, handler painting, header edges and the
    // focus frame are laid down.
    void handlerPaintsOverStandardPainting();
    void headerFrameGoesOverTheHandler();
    void selectedRowIsHighlighted();
    void focusFrameGoesOverTheCurrentRow_data();
    void focusFrameGoesOverTheCurrentRow();
    void focusChangeRepaintsTheCurrentRowOnly_data();
    void focusChangeRepaintsTheCurrentRowOnly();

    // Free drawing helpers, compared against QPainter's own output.
    void inflateRect_data();
    void inflateRect();
    void drawTextPlacesAndClips();
    void drawTextCountsBytesAndPrefixes_data();
    void drawTextCountsBytesAndPrefixes();
    void drawTextLaysOutWhatTheRectShows_data();
    void drawTextLaysOutWhatTheRectShows();

    // Selection tests: which cell OnSelectCell is offered and what a refusal leaves behind.
    void clickOffersTheCellUnderThePointer_data();
    void clickOffersTheCellUnderThePointer();
    void dragOffersEachCellReached();
    void keyOffersColumnZeroOfTheTargetRow_data();
    void keyOffersColumnZeroOfTheTargetRow();
    void clicksOffTheBodySelectNothing_data();
    void clicksOffTheBodySelectNothing();
};

void TestStringGrid::textsRoundTrip_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<std::string>("text");

    // Covers a body cell, the last body cell (4, 4) of the default 5 by 5 grid, and two header
    // cells.
    QTest::newRow("body cell in kanji") << 2 << 3 << ToCp932(QStringLiteral("成功"));
    QTest::newRow("last body cell") << 4 << 4 << ToCp932(QStringLiteral("ﾀｲﾑｱｳﾄ"));
    QTest::newRow("header cell") << 1 << 0 << ToCp932(QStringLiteral("ホスト名"));
    QTest::newRow("0x5C trail byte") << 0 << 0 << ToCp932(QStringLiteral("表示"));
}

void TestStringGrid::textsRoundTrip()
{
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(std::string, text);
    TStringGrid grid;

    // Writes CP932 bytes; Cell must hand back the same bytes, while the view shows them decoded by
    // FromCp932.
    grid.SetCell(col, row, text);

    QCOMPARE(grid.Cell(col, row), text);
    const QString shown = platform::FromCp932(text);
    // Row 0 is stored as horizontal header data, not as a model row, so it is read through
    // headerData.
    if (row == 0)
        QCOMPARE(grid.model()->headerData(col, Qt::Horizontal).toString(), shown);
    else
        QCOMPARE(grid.model()->index(row - 1, col).data().toString(), shown);
    // Every other cell of the grid must still be empty, so a write touches exactly one cell.
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColCount(); ++c)
            if (c != col || r != row)
                QCOMPARE(grid.Cell(c, r), std::string());
}

void TestStringGrid::outOfRangeIsIgnored_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");

    // The default grid is 5 by 5, so -1 and 5 are one step outside each axis.
    QTest::newRow("negative column") << -1 << 1;
    QTest::newRow("column past the end") << 5 << 1;
    QTest::newRow("negative row") << 0 << -1;
    QTest::newRow("row past the end") << 0 << 5;
}

void TestStringGrid::outOfRangeIsIgnored()
{
    QFETCH(int, col);
    QFETCH(int, row);
    TStringGrid grid;

    grid.SetCell(col, row, "x");

    // Reading outside the grid yields an empty string, and writing there changes nothing.
    QCOMPARE(grid.Cell(col, row), std::string());
    for (int r = 0; r < grid.RowCount(); ++r)
        QCOMPARE(grid.Rows(r), std::vector<std::string>(5));
}

void TestStringGrid::countsKeepAndDiscardAtTheEnd()
{
    TStringGrid grid;
    // Defaults are five columns, five rows and one fixed header row.
    QCOMPARE(grid.ColCount(), 5);
    QCOMPARE(grid.RowCount(), 5);
    QCOMPARE(grid.FixedRows(), 1);
    for (int r = 0; r < 5; ++r)
        grid.SetCell(0, r, "row" + std::to_string(r));
    grid.SetCell(4, 1, "last column");

    // Shrinking cuts rows 3 and 4 and column 4 off the end; row 2 keeps its text.
    grid.SetRowCount(3);
    grid.SetColCount(4);
    QCOMPARE(grid.RowCount(), 3);
    // The model holds body rows only, so RowCount 3 minus the header gives 2 model rows.
    QCOMPARE(grid.model()->rowCount(), 2);
    QCOMPARE(grid.model()->columnCount(), 4);
    QCOMPARE(grid.Cell(0, 2), "row2");
    QCOMPARE(grid.Cell(0, 3), std::string());

    // Growing again adds empty rows and columns at the end; the cut texts "row3", "row4" and "last
    // column" do not come back.
    grid.SetRowCount(6);
    grid.SetColCount(5);
    QCOMPARE(grid.model()->rowCount(), 5);
    QCOMPARE(grid.Cell(0, 0), "row0");
    QCOMPARE(grid.Cell(0, 2), "row2");
    QCOMPARE(grid.Cell(0, 3), std::string());
    QCOMPARE(grid.Cell(0, 4), std::string());
    QCOMPARE(grid.Cell(4, 1), std::string());

    // Zero counts are refused: both counts stay at 6 and 5, not clamped to any minimum.
    grid.SetRowCount(0);
    grid.SetColCount(0);
    QCOMPARE(grid.RowCount(), 6);
    QCOMPARE(grid.ColCount(), 5);
}

void TestStringGrid::wholeRowsRoundTrip()
{
    TStringGrid grid;
    grid.SetColCount(3);
    grid.SetRows(1, {"a", "b", "c"});
    grid.SetRows(2, {"d"});
    // A longer list is cut to ColCount, so "h" is dropped.
    grid.SetRows(3, {"e", "f", "g", "h"});

    QCOMPARE(grid.Rows(1), (std::vector<std::string>{"a", "b", "c"}));
    QCOMPARE(grid.Rows(3), (std::vector<std::string>{"e", "f", "g"}));

    // Exchanging two rows, as sorting does.
    const std::vector<std::string> first = grid.Rows(1);
    grid.SetRows(1, grid.Rows(2));
    grid.SetRows(2, first);
    QCOMPARE(grid.Rows(1), (std::vector<std::string>{"d", "", ""}));
    QCOMPARE(grid.Rows(2), (std::vector<std::string>{"a", "b", "c"}));
    // A row past the end reads as ColCount empty strings.
    QCOMPARE(grid.Rows(9), std::vector<std::string>(3));
}

void TestStringGrid::optionsMapToTheView()
{
    TStringGrid grid;
    // By default the line options and RangeSelect are on, which shows as item selection,
    // contiguous ranges, fixed section sizes and a visible grid.
    for (TGridOption on : {TGridOption::FixedVertLine, TGridOption::FixedHorzLine, TGridOption::VertLine,
                           TGridOption::HorzLine, TGridOption::RangeSelect})
        QVERIFY(grid.HasOption(on));
    for (TGridOption off : {TGridOption::RowSelect, TGridOption::ColSizing, TGridOption::Editing})
        QVERIFY(!grid.HasOption(off));
    QCOMPARE(grid.selectionBehavior(), QAbstractItemView::SelectItems);
    QCOMPARE(grid.selectionMode(), QAbstractItemView::ContiguousSelection);
    QCOMPARE(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QVERIFY(grid.showGrid());

    UseMainWindowOptions(grid);
    QCOMPARE(grid.selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(grid.selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    QVERIFY(!grid.showGrid());
    // VertLine alone, with HorzLine still off, is enough to show the grid again.
    grid.AddOption(TGridOption::VertLine);
    QVERIFY(grid.showGrid());
    // Editing is off by default, so the view has no edit triggers.
    QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
}

void TestStringGrid::oneWriteRepaintsOneCell_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<std::string>("before");
    QTest::addColumn<std::string>("after");

    QTest::newRow("body cell") << 2 << 3 << std::string() << ToCp932(QStringLiteral("成功"));
    // Rewriting unchanged text must still repaint that one cell, exactly once.
    QTest::newRow("same text again") << 1 << 2 << std::string("same") << std::string("same");
    // A header write must repaint only its own section.
    QTest::newRow("header cell") << 3 << 0 << std::string("old") << std::string("new");
    QTest::newRow("header, same text") << 0 << 0 << std::string("same") << std::string("same");
}

void TestStringGrid::oneWriteRepaintsOneCell()
{
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(std::string, before);
    QFETCH(std::string, after);
    PaintLog log;
    // The old text is set before Settle so its paints are not counted against the write.
    log.grid.SetCell(col, row, before);
    QVERIFY(log.Settle());

    // Exactly one entry: no other cell is repainted and this cell is not painted twice.
    QCOMPARE(log.PaintedBy([&] { log.grid.SetCell(col, row, after); }), Cells{QPoint(col, row)});
}

void TestStringGrid::repaintRowRepaintsThatRow_data()
{
    QTest::addColumn<int>("row");

    QTest::newRow("body row") << 2;
    // Row 5 is the last of PaintLog's six rows.
    QTest::newRow("last row") << 5;
    // Row 0 is the header row.
    QTest::newRow("header row") << 0;
}

void TestStringGrid::repaintRowRepaintsThatRow()
{
    QFETCH(int, row);
    PaintLog log;
    QVERIFY(log.Settle());

    // All five columns of the row, each painted once, in column order after sorting.
    const Cells expected{QPoint(0, row), QPoint(1, row), QPoint(2, row), QPoint(3, row), QPoint(4, row)};
    QCOMPARE(log.PaintedBy([&] { log.grid.RepaintRow(row); }), expected);
}

void TestStringGrid::cellGeometry_data()
{
    QTest::addColumn<bool>("lines");
    QTest::addColumn<int>("line");

    // line is the pixels a grid line takes off a body cell's right and bottom edges.
    QTest::newRow("grid lines") << true << 1;
    QTest::newRow("no lines") << false << 0;
}

// Handler rectangles are the cells less the grid line, 15 px rows, the
// header row included, and columns as wide as set.
void TestStringGrid::cellGeometry()
{
    QFETCH(bool, lines);
    QFETCH(int, line);
    PaintLog log;
    TStringGrid &grid = log.grid;
    if (!lines) {
        // With both line options removed showGrid is false, so body cells keep their full size.
        grid.RemoveOption(TGridOption::VertLine);
        grid.RemoveOption(TGridOption::HorzLine);
    }
    // Column 1 set to 80 puts column 2's left edge at 120 + 80 = 200.
    grid.SetColWidth(1, 80);
    QMap<std::pair<int, int>, QRect> rects;
    // Replaces PaintLog's handler, so the log and Settle are not used here. A failing QCOMPARE
    // inside the lambda returns only from the lambda.
    grid.OnDrawCell = [&](QObject *sender, int ACol, int ARow, const QRect &Rect, TGridDrawState) {
        QCOMPARE(sender, &grid);
        rects[{ACol, ARow}] = Rect;
    };
    // The grid may already have painted before the handler was replaced, so both viewports are
    // asked to paint again.
    grid.viewport()->update();
    grid.horizontalHeader()->viewport()->update();
    // Waits until a body cell and a header cell have both gone through the new handler.
    QTRY_VERIFY(rects.contains({2, 3}) && rects.contains({2, 0}));

    QCOMPARE(grid.ColWidth(0), TStringGrid::DefaultColWidth);
    QCOMPARE(grid.ColWidth(1), 80);
    // A column index past ColCount reads as the default width.
    QCOMPARE(grid.ColWidth(7), TStringGrid::DefaultColWidth);
    QCOMPARE(grid.horizontalHeader()->height(), TStringGrid::DefaultRowHeight);
    QCOMPARE(grid.rowHeight(0), TStringGrid::DefaultRowHeight);
    // The body viewport starts exactly one header height below the header, so the header is
    // DefaultRowHeight tall.
    QCOMPARE(grid.viewport()->mapTo(&grid, QPoint(0, 0)).y() - grid.horizontalHeader()->mapTo(&grid, QPoint(0, 0)).y(),
             TStringGrid::DefaultRowHeight);
    // Header rectangles are in header-viewport coordinates and lose nothing to grid lines: x 200,
    // 120 wide, 15 high.
    QCOMPARE(rects.value({2, 0}), QRect(200, 0, 120, 15));
    // Body row 3 is model row 2, so it starts at y 2 * 15 = 30; with lines it is 119 by 14.
    QCOMPARE(rects.value({2, 3}), QRect(200, 30, 120 - line, 15 - line));
    // Body row 1 starts at y 0 of the viewport, and column 1 at x 120.
    QCOMPARE(rects.value({1, 1}), QRect(120, 0, 80 - line, 15 - line));
}

void TestStringGrid::columnWidthsAsSet_data()
{
    QTest::addColumn<int>("width");
    // shown is the width the header actually gives column 1.
    QTest::addColumn<int>("shown"); // pixels, 0 for a hidden column
    QTest::addColumn<bool>("hidden");

    QTest::newRow("none, still a column") << 0 << 0 << false;
    QTest::newRow("5") << 5 << 5 << false;
    QTest::newRow("15") << 15 << 15 << false;
    QTest::newRow("16") << 16 << 16 << false;
    QTest::newRow("-1 hides") << -1 << 0 << true;
    QTest::newRow("-5 hides") << -5 << 0 << true;
    // INT32_MIN is the most negative width, checking that it hides the column.
    QTest::newRow("smallest hides") << INT32_MIN << 0 << true;
}

// Every width is set to the pixel, narrow ones too; a negative one hides
// the column and reads back as set, and a width from 0 up shows it again.
void TestStringGrid::columnWidthsAsSet()
{
    QFETCH(int, width);
    QFETCH(int, shown);
    QFETCH(bool, hidden);
    PaintLog log;
    TStringGrid &grid = log.grid;
    // The main window options remove grid lines, so painted header widths equal the set widths.
    UseMainWindowOptions(grid);
    QVERIFY(log.Settle());
    QMap<std::pair<int, int>, QRect> rects;
    // Rectangles are collected through Paint, so PaintLog's logging keeps running.
    log.Paint = [&](int ACol, int ARow, const QRect &Rect, TGridDrawState) { rects[{ACol, ARow}] = Rect; };
    const auto headerRects = [&] {
        rects.clear();
        // repaint() paints synchronously, so the map is full when the lambda returns.
        grid.horizontalHeader()->viewport()->repaint();
        return rects;
    };

    grid.SetColWidth(1, width);
    // The width reads back exactly as set, negative ones included.
    QCOMPARE(grid.ColWidth(1), width);
    QCOMPARE(grid.horizontalHeader()->isSectionHidden(1), hidden);
    // Four default columns plus column 1, for example 480 + 5 = 485 for width 5, and 480 when
    // hidden.
    QCOMPARE(grid.horizontalHeader()->length(), 4 * TStringGrid::DefaultColWidth + shown);
    const auto painted = headerRects();
    // Column 2 starts right after column 1, at 120 + shown.
    QCOMPARE(painted.value({2, 0}).left(), TStringGrid::DefaultColWidth + shown);
    if (hidden)
        QVERIFY(!painted.contains({1, 0}));
    else
        QCOMPARE(painted.value({1, 0}).width(), shown);

    // Setting 40 after any row's width shows the column again and moves column 2 to x 160.
    grid.SetColWidth(1, 40);
    QCOMPARE(grid.ColWidth(1), 40);
    QVERIFY(!grid.horizontalHeader()->isSectionHidden(1));
    QCOMPARE(headerRects().value({2, 0}).left(), TStringGrid::DefaultColWidth + 40);
}

void TestStringGrid::noHorizontalScrollBar()
{
    PaintLog log;
    TStringGrid &grid = log.grid;
    // Five columns of 300 px make 1500 px, far wider than the 700 px widget, yet no horizontal bar
    // may appear.
    for (int col = 0; col < grid.ColCount(); ++col)
        grid.SetColWidth(col, 300);
    // 100 rows of 15 px exceed the 200 px height, so a vertical bar is expected.
    grid.SetRowCount(100);
    QVERIFY(log.Settle());

    // Waited for, since the scroll bar's visibility settles only after layout events.
    QTRY_VERIFY(grid.verticalScrollBar()->isVisible());
    QVERIFY(!grid.horizontalScrollBar()->isVisible());
}

// The standard fill goes first, so a handler painting half a cell leaves
// the other half standard; the standard text goes under what it paints.
void TestStringGrid::handlerPaintsOverStandardPainting()
{
    PaintLog log;
    TStringGrid &grid = log.grid;
    UseMainWindowOptions(grid);
    // Row 2 is current and selected, so its standard fill is the highlight colour.
    grid.SetRow(2);
    // Text in row 1 lets the second half check that the standard text is drawn under the handler's
    // fill.
    grid.SetCell(1, 1, ToCp932(QStringLiteral("■■■■■■■■")));
    log.Paint = [&](int ACol, int ARow, const QRect &Rect, TGridDrawState) {
        if (ACol != 1)
            return;
        // Canvas paints into the cell being drawn; its brush colour is used by FillRect.
        grid.Canvas().SetBrushColor(Qt::red);
        // In row 2 only column 1's left half is filled red; in every other row column 1 is filled
        // completely.
        grid.Canvas().FillRect(ARow == 2 ? QRect(Rect.topLeft(), QSize(Rect.width() / 2, Rect.height())) : Rect);
    };
    QVERIFY(log.Settle());

    const QImage image = Pixels(grid.viewport());
    const QRect selected = CellRect(grid, 1, 2);
    QCOMPARE(image.pixelColor(selected.left() + 2, selected.center().y()), QColor(Qt::red));
    // The right half keeps the highlight fill that the standard painting laid down first.
    QCOMPARE(image.pixelColor(selected.right() - 2, selected.center().y()), Role(grid, QPalette::Highlight));
    const QRect withText = CellRect(grid, 1, 1);
    for (int x = withText.left(); x <= withText.right(); ++x)
        QCOMPARE(image.pixelColor(x, withText.center().y()), QColor(Qt::red));

    // Without Paint, the repaint of row 1 shows the standard painting alone.
    log.Paint = nullptr;
    grid.RepaintRow(1);
    QTRY_VERIFY(Pixels(grid.viewport()).pixelColor(withText.center()) != QColor(Qt::red));
    const QImage plain = Pixels(grid.viewport());
    bool textShown = false;
    for (int x = withText.left(); x <= withText.right(); ++x)
        textShown |= plain.pixelColor(x, withText.center().y()) != Role(grid, QPalette::Base);
    QVERIFY(textShown);
}

// A header section is filled with the button colour, then the handler
// paints, then the raised edges go over both.
void TestStringGrid::headerFrameGoesOverTheHandler()
{
    PaintLog log;
    TStringGrid &grid = log.grid;
    log.Paint = [&](int ACol, int ARow, const QRect &Rect, TGridDrawState State) {
        // State.Fixed is true exactly for the header row.
        QCOMPARE(State.Fixed, ARow == 0);
        if (ARow != 0 || ACol != 1)
            return;
        grid.Canvas().SetBrushColor(Qt::green);
        grid.Canvas().FillRect(QRect(Rect.topLeft(), QSize(Rect.width() / 2, Rect.height())));
    };
    QVERIFY(log.Settle());

    const QImage image = Pixels(grid.horizontalHeader()->viewport());
    // Column 1's section starts at x = width of column 0 in header coordinates.
    const int left = grid.ColWidth(0);
    const int middle = TStringGrid::DefaultRowHeight / 2;
    // 10 px in lies inside the green left half.
    QCOMPARE(image.pixelColor(left + 10, middle), QColor(Qt::green));
    // 10 px before the section's end keeps the Button fill the handler did not touch.
    QCOMPARE(image.pixelColor(left + grid.ColWidth(1) - 10, middle), Role(grid, QPalette::Button));
    // The top and left edge pixels are Light and the bottom row is Dark, drawn over the green.
    QCOMPARE(image.pixelColor(left + 10, 0), Role(grid, QPalette::Light));
    QCOMPARE(image.pixelColor(left, middle), Role(grid, QPalette::Light));
    QCOMPARE(image.pixelColor(left + 10, TStringGrid::DefaultRowHeight - 1), Role(grid, QPalette::Dark));
}

void TestStringGrid::selectedRowIsHighlighted()
{
    PaintLog log;
    TStringGrid &grid = log.grid;
    UseMainWindowOptions(grid);
    // Without a handler only the standard painting shows.
    grid.OnDrawCell = nullptr;
    grid.SetRow(3);
    QTRY_COMPARE(Pixels(grid.viewport()).pixelColor(CellCenter(grid, 0, 3)), Role(grid, QPalette::Highlight));

    const QImage image = Pixels(grid.viewport());
    // Every column of row 3 is highlighted while row 2 keeps Base, so whole rows are selected.
    for (int col = 0; col < grid.ColCount(); ++col) {
        QCOMPARE(image.pixelColor(CellCenter(grid, col, 3)), Role(grid, QPalette::Highlight));
        QCOMPARE(image.pixelColor(CellCenter(grid, col, 2)), Role(grid, QPalette::Base));
    }

    // With DefaultDrawing off the highlight fill is not drawn, so row 3's centre falls back to
    // Base.
    grid.DefaultDrawing = false;
    grid.RepaintRow(3);
    QTRY_COMPARE(Pixels(grid.viewport()).pixelColor(CellCenter(grid, 0, 3)), Role(grid, QPalette::Base));
}

void TestStringGrid::focusFrameGoesOverTheCurrentRow_data()
{
    QTest::addColumn<bool>("wholeRows");

    QTest::newRow("whole rows") << true;
    QTest::newRow("single cells") << false;
}

// Unfocused, a row the handler paints all green stays green to its edges;
// focused, a frame shows along the current row's whole outline, over the
// handler's colour, and nowhere else, and follows the current row.
void TestStringGrid::focusFrameGoesOverTheCurrentRow()
{
    QFETCH(bool, wholeRows);
    PaintLog log;
    TStringGrid &grid = log.grid;
    UseMainWindowOptions(grid);
    // Without RowSelect the frame is still expected around the whole current row.
    if (!wholeRows)
        grid.RemoveOption(TGridOption::RowSelect);
    // Every body cell is filled green, so any pixel on a body line that is not green belongs to
    // the frame.
    log.Paint = [&](int, int ARow, const QRect &Rect, TGridDrawState) {
        if (ARow == 0)
            return;
        grid.Canvas().SetBrushColor(Qt::green);
        grid.Canvas().FillRect(Rect);
    };
    grid.SetRow(2);
    QVERIFY(log.Settle());
    // The focus frame is drawn only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(&grid));
    const auto rowRect = [&](int ARow) {
        // The row outline runs from column 0's rectangle to the last column's.
        return CellRect(grid, 0, ARow).united(CellRect(grid, grid.ColCount() - 1, ARow));
    };
    // How many pixels of a line across the viewport are not green.
    const auto framed = [&](QPoint from, int dx, int dy, int length) {
        // Grabs afresh on each call, so every count reflects the current state.
        const QImage image = Pixels(grid.viewport());
        int count = 0;
        for (int i = 0; i < length; ++i)
            count += image.pixelColor(from + i * QPoint(dx, dy)) != QColor(Qt::green);
        return count;
    };
    const QRect row = rowRect(2);
    const auto top = [&] { return framed(row.topLeft(), 1, 0, row.width()); };

    // Unfocused, the row stays green right to its edges.
    grid.clearFocus();
    QTRY_COMPARE(top(), 0);
    QCOMPARE(framed(row.bottomLeft(), 1, 0, row.width()), 0);

    grid.setFocus();
    // At least a third of the top and bottom edges must be frame pixels, which allows a dotted or
    // dashed frame.
    QTRY_VERIFY(top() >= row.width() / 3);
    QVERIFY(framed(row.bottomLeft(), 1, 0, row.width()) >= row.width() / 3);
    QVERIFY(framed(row.topLeft(), 0, 1, row.height()) > 0);
    QVERIFY(framed(row.topRight(), 0, 1, row.height()) > 0);
    QCOMPARE(framed(row.topLeft() + QPoint(3, 3), 1, 0, row.width() - 6), 0);
    // The lines just above and below the row stay green, so the frame does not spill onto
    // neighbouring rows.
    QCOMPARE(framed(row.topLeft() - QPoint(0, 1), 1, 0, row.width()), 0);
    QCOMPARE(framed(row.bottomLeft() + QPoint(0, 1), 1, 0, row.width()), 0);

    // grab() paints afresh, so only the cells repainted show a stale frame.
    QVERIFY(log.Settle());
    // Moving the current row must repaint every cell of both the old and the new row for the frame
    // to move.
    const Cells repainted = log.PaintedBy([&] { grid.SetRow(3); });
    for (int col = 0; col < grid.ColCount(); ++col) {
        QVERIFY(repainted.contains(QPoint(col, 2)));
        QVERIFY(repainted.contains(QPoint(col, 3)));
    }
    const QRect next = rowRect(3);
    QVERIFY(framed(next.topLeft(), 1, 0, next.width()) >= next.width() / 3);
    // The old row's top and left edges are green again.
    QCOMPARE(top(), 0);
    QCOMPARE(framed(row.topLeft(), 0, 1, row.height()), 0);
}

void TestStringGrid::focusChangeRepaintsTheCurrentRowOnly_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<QSet<int>>("repainted");

    QTest::newRow("a current row") << 3 << QSet<int>{3};
    // Row 0 is the header, so no body row is current and focus changes repaint nothing.
    QTest::newRow("none current") << 0 << QSet<int>{};
}

// The focus coming or going repaints the current row's cells, where its
// frame shows, and no other cell.
void TestStringGrid::focusChangeRepaintsTheCurrentRowOnly()
{
    QFETCH(int, current);
    QFETCH(QSet<int>, repainted);
    PaintLog log;
    TStringGrid &grid = log.grid;
    UseMainWindowOptions(grid);
    grid.SetRow(current);
    // Focus only takes hold in an active window, so the window is activated and waited for first.
    grid.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&grid));
    grid.setFocus();
    QTRY_VERIFY(grid.hasFocus());
    QVERIFY(log.Settle());
    // Unlike PaintedBy, this runs a fixed ten turns without waiting for a paint, so an empty set
    // can be observed.
    const auto rowsRepaintedBy = [&log](const std::function<void()> &change) {
        log.painted.clear();
        change();
        for (int turn = 0; turn < 10; ++turn)
            QCoreApplication::processEvents();
        QSet<int> rows;
        for (const QPoint &cell : std::as_const(log.painted))
            rows.insert(cell.y());
        return rows;
    };

    QCOMPARE(rowsRepaintedBy([&grid] { grid.clearFocus(); }), repainted);
    QVERIFY(!grid.hasFocus());
    QCOMPARE(rowsRepaintedBy([&grid] { grid.setFocus(); }), repainted);
    QVERIFY(grid.hasFocus());
    // Neither focus change moves the current row.
    QCOMPARE(grid.Row(), current);
}

void TestStringGrid::inflateRect_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<QRect>("inflated");

    // The Windows RECT {10, 20, 110, 35} shrunk to {12, 21, 108, 34}.
    QTest::newRow("shrink") << QRect(10, 20, 100, 15) << -2 << -1 << QRect(12, 21, 96, 13);
    // Growing by 3 and 4 gives left 10 - 3 = 7, top 20 - 4 = 16, width 100 + 6 = 106 and height 15
    // + 8 = 23.
    QTest::newRow("grow") << QRect(10, 20, 100, 15) << 3 << 4 << QRect(7, 16, 106, 23);
}

void TestStringGrid::inflateRect()
{
    QFETCH(QRect, rect);
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(QRect, inflated);

    // Changes rect in place.
    platform::InflateRect(rect, dx, dy);
    QCOMPARE(rect, inflated);
}

// The text's line starts at the rect's top left corner; nothing is drawn
// outside the rect, right and bottom edges excluded.
void TestStringGrid::drawTextPlacesAndClips()
{
    // Twelve squares need more than the 40 px rect, so the ink reaches the right edge and clipping
    // shows.
    const std::string squares = ToCp932(QStringLiteral("■■■■■■■■■■■■"));
    const QRect rect(12, 21, 40, 13);

    QImage expected(120, 50, QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        painter.setPen(Qt::black);
        painter.setClipRect(rect);
        // The expected picture is QPainter's own text, clipped to rect, with its baseline one
        // ascent below the rect's top.
        painter.drawText(QPointF(rect.left(), rect.top() + painter.fontMetrics().ascent()),
                         platform::FromCp932(squares));
    }
    const QImage image = Drawn(squares, -1, rect, platform::DT_LEFT | platform::DT_TOP);
    QCOMPARE(image, expected);

    const QRect ink = Ink(image);
    QVERIFY(rect.contains(ink));
    // QRect::right() is left + width - 1 = 51, so the ink reaches the last column inside the rect
    // and stops there.
    QCOMPARE(ink.right(), rect.right());

    // One line centred both ways.
    const std::string square = ToCp932(QStringLiteral("■"));
    const QRect wide(0, 0, 120, 50);
    const QRect centred =
        Ink(Drawn(square, -1, wide, platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE));
    const QRect topLeft = Ink(Drawn(square, -1, wide, 0));
    // Left and right margins are equal within a pixel; the right margin is 120 - right - 1.
    QVERIFY(qAbs(centred.left() - (wide.width() - centred.right() - 1)) <= 1);
    // With 50 px of height, the centred line sits more than 10 px below the top-aligned one.
    QVERIFY(centred.top() > topLeft.top() + 10);

    // The height drawn, or from the top down to the bottom of one centred line.
    QImage image2(wide.size(), QImage::Format_RGB32);
    QPainter painter(&image2);
    QRect area = wide;
    const int line = platform::DrawTextA(&painter, square, -1, area, 0);
    // Without vertical centring the return value is the height drawn, one font line here.
    QCOMPARE(line, painter.fontMetrics().height());
    QCOMPARE(platform::DrawTextA(&painter, "A\nB", -1, area, 0), 2 * line);
    // Centred on one line, it returns the bottom of that line: (50 + line) / 2, for example 31 for
    // a 13 px line.
    QVERIFY(qAbs(platform::DrawTextA(&painter, square, -1, area, platform::DT_VCENTER | platform::DT_SINGLELINE) -
                 (wide.height() + line) / 2) <= 1);
    // A null painter draws nothing and returns 0.
    QCOMPARE(platform::DrawTextA(nullptr, square, -1, area, 0), 0);
    // area is still the whole image after all four calls, so DrawTextA does not write the rect
    // back.
    QCOMPARE(area, wide);
}

void TestStringGrid::drawTextCountsBytesAndPrefixes_data()
{
    QTest::addColumn<std::string>("text");
    QTest::addColumn<int>("length");
    QTest::addColumn<unsigned>("format");
    QTest::addColumn<std::string>("same");
    QTest::addColumn<unsigned>("sameFormat");

    const std::string success = ToCp932(QStringLiteral("成功"));
    // The explicit length keeps the zero byte in the string; -1 stops drawing there.
    QTest::newRow("-1 stops at the zero byte") << std::string("AB\0CD", 5) << -1 << 0u << std::string("AB") << 0u;
    // A length of 2 bytes covers exactly one double-byte character.
    QTest::newRow("length counts bytes") << success << 2 << 0u << ToCp932(QStringLiteral("成")) << 0u;
    // A length past the end draws the whole text.
    QTest::newRow("length past the end") << success << 40 << 0u << success << 0u;
    QTest::newRow("CR LF breaks a line") << std::string("A\r\nB") << -1 << 0u << std::string("A\nB") << 0u;
    QTest::newRow("CR breaks a line") << std::string("A\rB") << -1 << 0u << std::string("A\nB") << 0u;
    // On a single line the line break draws like a space.
    QTest::newRow("one line keeps no break")
        << std::string("A\nB") << -1 << platform::DT_SINGLELINE << std::string("A B") << platform::DT_SINGLELINE;
    // With prefixes on, a doubled ampersand draws one ampersand, like "A&B" drawn with prefixes
    // off.
    QTest::newRow("double ampersand") << std::string("A&&B") << -1 << 0u << std::string("A&B") << platform::DT_NOPREFIX;
}

void TestStringGrid::drawTextCountsBytesAndPrefixes()
{
    QFETCH(std::string, text);
    QFETCH(int, length);
    QFETCH(unsigned, format);
    QFETCH(std::string, same);
    QFETCH(unsigned, sameFormat);
    const QRect rect(4, 4, 100, 30);

    const QImage image = Drawn(text, length, rect, format);
    // The ink must be nonempty so the comparison is not between two blank images.
    QVERIFY(!Ink(image).isEmpty());
    QCOMPARE(image, Drawn(same, -1, rect, sameFormat));
}

void TestStringGrid::drawTextLaysOutWhatTheRectShows_data()
{
    QTest::addColumn<std::string>("text");
    QTest::addColumn<unsigned>("format");
    QTest::addColumn<qsizetype>("most");   // characters laid out
    QTest::addColumn<std::string>("same"); // a text that draws the same pixels, or none

    const QRect rect = ShowingRect();
    // A character a pixel of width, a line a pixel of height, and the margin.
    const qsizetype line = rect.width() + 16;
    const qsizetype lines = rect.height() + 16;
    const size_t tenMegabytes = 10 * 1000 * 1000;
    const std::string host = ToCp932(QStringLiteral("192.0.2.1 本社ルータ"));
    const std::string title = ToCp932(QStringLiteral("メッセージ"));
    const unsigned oneLine = platform::DT_SINGLELINE | platform::DT_VCENTER;

    // The host text is 15 characters long and laid out whole.
    QTest::newRow("an ordinary host, whole") << host << 0u << qsizetype(15) << host;
    QTest::newRow("a header title centred, whole") << title << (platform::DT_CENTER | oneLine) << qsizetype(5) << title;
    QTest::newRow("10 MB on one line, its start")
        << std::string(tenMegabytes, '1') << 0u << line << std::string(1000, '1');
    QTest::newRow("10 MB without prefixes")
        << std::string(tenMegabytes, '&') << platform::DT_NOPREFIX << line << std::string(1000, '&');
    // With prefixes on, each pair of ampersands draws one, and the picture matches 1000 ampersands
    // drawn the same way.
    QTest::newRow("10 MB of double ampersands, one each")
        << std::string(tenMegabytes, '&') << 0u << line << std::string(1000, '&');
    // Each kanji takes two CP932 bytes, so half as many characters make ten million bytes.
    QTest::newRow("10 MB of double-byte characters") << ToCp932(QStringLiteral("備").repeated(tenMegabytes / 2)) << 0u
                                                     << line << ToCp932(QStringLiteral("備").repeated(500));
    QTest::newRow("10 MB of control characters")
        << std::string(tenMegabytes, '\x01') << 0u << line << std::string(1000, '\x01');
    QTest::newRow("10 MB right-aligned, its end")
        << std::string(tenMegabytes, '1') + "2345" << (platform::DT_RIGHT | oneLine) << line
        << std::string(996, '1') + "2345";
    QTest::newRow("10 MB centred") << std::string(tenMegabytes, '1') << (platform::DT_CENTER | oneLine) << line
                                   << std::string();
    std::string manyLines;
    // Three bytes per line make three million bytes; 300 bytes are the first 100 lines.
    for (int i = 0; i < 1000000; ++i)
        manyLines += "x\r\n";
    QTest::newRow("a million lines, the first") << manyLines << 0u << lines << manyLines.substr(0, 300);
}

// DrawTextA hands Qt no more of a text than the rect can show, however long
// the text is, and what it shows is what the whole text would show.
void TestStringGrid::drawTextLaysOutWhatTheRectShows()
{
    QFETCH(std::string, text);
    QFETCH(unsigned, format);
    QFETCH(qsizetype, most);
    QFETCH(std::string, same);
    const QRect rect = ShowingRect();

    // The painter draws into this device, and Characters() reports how many characters it was
    // handed.
    TextCountingDevice device(QSize(120, 50));
    QElapsedTimer timer;
    // The time is only printed by qInfo, never asserted.
    timer.start();
    {
        // The painter ends when the block closes, so all drawing has reached the device before it
        // is counted.
        QPainter painter(&device);
        QRect area = rect;
        platform::DrawTextA(&painter, text, -1, area, format);
    }
    qInfo("%zu bytes laid out as %lld characters in %lld ms", text.size(), qlonglong(device.Characters()),
          timer.elapsed());
    QVERIFY2(device.Characters() <= most, qPrintable(QString::number(device.Characters())));
    // Texts under 100 bytes must be laid out whole, exactly most characters.
    if (text.size() < 100)
        QCOMPARE(device.Characters(), most);
    if (!same.empty())
        QCOMPARE(Drawn(text, -1, rect, format), Drawn(same, -1, rect, format));
}

void TestStringGrid::clickOffersTheCellUnderThePointer_data()
{
    QTest::addColumn<bool>("allow");
    QTest::addColumn<int>("rowAfter");

    QTest::newRow("allowed") << true << 3;
    // A refusal leaves row 1 current.
    QTest::newRow("refused") << false << 1;
}

void TestStringGrid::clickOffersTheCellUnderThePointer()
{
    QFETCH(bool, allow);
    QFETCH(int, rowAfter);
    PaintLog log;
    TStringGrid &grid = log.grid;
    UseMainWindowOptions(grid);
    grid.SetRow(1);
    QVERIFY(log.Settle());
    Cells offered;
    grid.OnSelectCell = [&](QObject *sender, int ACol, int ARow, bool &CanSelect) {
        QCOMPARE(sender, &grid);
        offered.append(QPoint(ACol, ARow));
        // The handler's CanSelect decides whether the move happens.
        CanSelect = allow;
    };

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCenter(grid, 2, 3));

    // Offered once, with the clicked column 2, not column 0.
    QCOMPARE(offered, Cells{QPoint(2, 3)});
    QCOMPARE(grid.Row(), rowAfter);
    // The selection follows the current row, so a refusal keeps row 1 selected.
    QCOMPARE(SelectedRows(grid), QList<int>{rowAfter});
}

void TestStringGrid::dragOffersEachCellReached()
{
    PaintLog log;
    TStringGrid &grid = log.grid;
    UseMainWindowOptions(grid);
    QVERIFY(log.Settle());
    Cells offered;
    grid.OnSelectCell = [&](QObject *, int ACol, int ARow, bool &CanSelect) {
        offered.append(QPoint(ACol, ARow));
        // Refuses only row 4.
        CanSelect = ARow != 4;
    };

    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, CellCenter(grid, 1, 2));
    QTest::mouseMove(grid.viewport(), CellCenter(grid, 1, 3));
    QTest::mouseMove(grid.viewport(), CellCenter(grid, 1, 4));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, CellCenter(grid, 1, 4));

    // Each cell reached is offered once, in order, including the refused one.
    QCOMPARE(offered, (Cells{QPoint(1, 2), QPoint(1, 3), QPoint(1, 4)}));
    // The refusal at row 4 leaves the drag's last allowed row, 3, current.
    QCOMPARE(grid.Row(), 3);
    QCOMPARE(SelectedRows(grid), QList<int>{3});
}

void TestStringGrid::keyOffersColumnZeroOfTheTargetRow_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("allow");
    QTest::addColumn<int>("target");

    for (bool allow : {true, false}) {
        const char *how = allow ? "allowed" : "refused";
        // From row 3, all five body rows fit one page, so paging reaches the last or the first
        // body row, like End and Home.
        QTest::addRow("down, %s", how) << int(Qt::Key_Down) << allow << 4;
        QTest::addRow("up, %s", how) << int(Qt::Key_Up) << allow << 2;
        QTest::addRow("home, %s", how) << int(Qt::Key_Home) << allow << 1;
        QTest::addRow("end, %s", how) << int(Qt::Key_End) << allow << 5;
        QTest::addRow("page down, %s", how) << int(Qt::Key_PageDown) << allow << 5;
        QTest::addRow("page up, %s", how) << int(Qt::Key_PageUp) << allow << 1;
    }
}

// The current cell starts in column 2 of row 3.
void TestStringGrid::keyOffersColumnZeroOfTheTargetRow()
{
    QFETCH(int, key);
    QFETCH(bool, allow);
    QFETCH(int, target);
    PaintLog log;
    TStringGrid &grid = log.grid;
    UseMainWindowOptions(grid);
    QVERIFY(log.Settle());
    // Model index (2, 2) is grid row 3, column 2. It is set before OnSelectCell is hooked, so it
    // is not offered.
    grid.setCurrentIndex(grid.model()->index(2, 2));
    Cells offered;
    grid.OnSelectCell = [&](QObject *, int ACol, int ARow, bool &CanSelect) {
        offered.append(QPoint(ACol, ARow));
        CanSelect = allow;
    };

    QTest::keyClick(&grid, Qt::Key(key));

    // Keys offer column 0 of the target row even though the current column was 2.
    QCOMPARE(offered, Cells{QPoint(0, target)});
    // A refusal keeps row 3 current and selected.
    QCOMPARE(grid.Row(), allow ? target : 3);
    QCOMPARE(SelectedRows(grid), QList<int>{allow ? target : 3});
}

void TestStringGrid::clicksOffTheBodySelectNothing_data()
{
    QTest::addColumn<bool>("sizing");
    QTest::addColumn<int>("widthAfterDrag");

    // A sizable column 0 is widened by the 30 px drag; a fixed one keeps the default width.
    QTest::newRow("sizing") << true << TStringGrid::DefaultColWidth + 30;
    QTest::newRow("fixed") << false << TStringGrid::DefaultColWidth;
}

// Neither header sections nor the space below the last row can be clicked
// or selected; header borders are dragged when columns are sizable.
void TestStringGrid::clicksOffTheBodySelectNothing()
{
    QFETCH(bool, sizing);
    QFETCH(int, widthAfterDrag);
    PaintLog log;
    TStringGrid &grid = log.grid;
    UseMainWindowOptions(grid);
    if (!sizing)
        grid.RemoveOption(TGridOption::ColSizing);
    grid.SetRow(2);
    QVERIFY(log.Settle());
    Cells offered;
    // Records every offer and leaves CanSelect untouched.
    grid.OnSelectCell = [&](QObject *, int ACol, int ARow, bool &) { offered.append(QPoint(ACol, ARow)); };
    QWidget *header = grid.horizontalHeader()->viewport();

    // Inside header section 1: x 120 + 40, and y 7 within the 15 px header.
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(grid.ColWidth(0) + 40, 7));
    // 5 px above the viewport's bottom lies well below row 5, which ends at y 75.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(40, grid.viewport()->height() - 5));
    // Column 0's last pixel, its right border, where a drag resizes the section.
    const QPoint border(grid.ColWidth(0) - 1, 7);
    QTest::mousePress(header, Qt::LeftButton, {}, border);
    QTest::mouseMove(header, border + QPoint(30, 0));
    QTest::mouseRelease(header, Qt::LeftButton, {}, border + QPoint(30, 0));

    // None of the clicks or the drag may offer a cell.
    QCOMPARE(offered, Cells{});
    QCOMPARE(grid.Row(), 2);
    QCOMPARE(SelectedRows(grid), QList<int>{2});
    // 150 px when sizing is allowed, 120 px when it is not.
    QCOMPARE(grid.ColWidth(0), widthAfterDrag);
}

// Creates the application and runs every private slot as a test.
QTEST_MAIN(TestStringGrid)
#include "tst_stringgrid.moc"
