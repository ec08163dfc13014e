// The host table's colouring: pixels of the real window on the offscreen
// platform, what a sweep report repaints, and the outcome rule itself.
#include "monitor/OutcomeColour.h"
#include "monitor/main.h"
#include "platform/grid/Colors.h"
#include "platform/grid/DrawText.h"
#include "settings/MonitorSettings.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TextCountingDevice.h"
#include "tests/support/WindowDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <optional>

using platform::DT_CENTER;
using platform::DT_SINGLELINE;
using platform::DT_VCENTER;
using platform::TGridDrawState;
using platform::TStringGrid;

using Row = QStringList;     // success, results, message, host, note
using Cells = QList<QPoint>; // (column, row) pairs

namespace {

constexpr unsigned HeaderFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

// The main window with host rows written straight into its grid, shown, and
// every handler call logged.
class HostTable {
public:
    explicit HostTable(const QList<Row> &rows)
    {
        SetHostRows(Form, rows, SuccessColumn);
        TStringGrid &grid = Grid();
        // Narrow enough for all six columns to be in view.
        for (int column = 0; column < FillerColumn; ++column)
            grid.SetColWidth(column, 55);
        const auto bound = grid.OnDrawCell;
        grid.OnDrawCell = [this, bound](QObject *Sender, int ACol, int ARow, const QRect &Rect, TGridDrawState State) {
            Painted.append(QPoint(ACol, ARow));
            if (bound)
                bound(Sender, ACol, ARow, Rect, State);
        };
        Form.show();
    }

    TStringGrid &Grid() { return *Form.MainViewSGrid; }

    QColor Role(QPalette::ColorRole role) { return Grid().palette().color(QPalette::Active, role); }

    // A cell as painted now: header sections from the header, body cells
    // from the viewport, cut to what is in view.
    QImage Cell(int ACol, int ARow)
    {
        QHeaderView *header = Grid().horizontalHeader();
        QWidget *surface = ARow == 0 ? header->viewport() : Grid().viewport();
        const QRect rect =
            (ARow == 0 ? QRect(header->sectionViewportPosition(ACol), 0, header->sectionSize(ACol), header->height())
                       : Grid().visualRect(Grid().model()->index(ARow - 1, ACol)))
                .intersected(surface->rect());
        return surface->grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
    }

    // A whole body row as painted now.
    QImage RowPixels(int ARow)
    {
        const QRect rect = Grid()
                               .visualRect(Grid().model()->index(ARow - 1, 0))
                               .united(Grid().visualRect(Grid().model()->index(ARow - 1, FillerColumn)))
                               .intersected(Grid().viewport()->rect());
        return Grid().viewport()->grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
    }

    // A cell as it should look: filled, its text in black or the ink given
    // from 2 px in and 1 px down, cut 2 px before the right edge and 1 px
    // above the bottom.
    QImage Expected(int ACol, int ARow, const QColor &fill, unsigned format = 0, const QColor &ink = Qt::black)
    {
        const QImage actual = Cell(ACol, ARow);
        const int width = Grid().ColWidth(ACol);
        QImage image(width, actual.height(), QImage::Format_RGB32);
        image.fill(fill);
        QPainter painter(&image);
        painter.setFont(Grid().font());
        painter.setPen(ink);
        QRect textRect(2, 1, width - 4, image.height() - 2);
        platform::DrawTextA(&painter, Grid().Cell(ACol, ARow), -1, textRect, format);
        painter.end();
        return image.copy(0, 0, actual.width(), actual.height());
    }

    // Lets event-loop turns run until one paints nothing.
    bool Settle()
    {
        for (int turn = 0; turn < 20; ++turn) {
            const qsizetype before = Painted.size();
            QCoreApplication::processEvents();
            if (Painted.size() == before)
                return true;
        }
        return false;
    }

    // The cells painted since the last call, by row and column.
    Cells TakePainted()
    {
        Cells cells = Painted;
        Painted.clear();
        std::sort(cells.begin(), cells.end(),
                  [](QPoint a, QPoint b) { return std::pair(a.y(), a.x()) < std::pair(b.y(), b.x()); });
        return cells;
    }

    TMainForm Form;

private:
    Cells Painted;
};

Cells WholeRow(int ARow)
{
    Cells cells;
    for (int column = 0; column < HostColumnCount; ++column)
        cells.append(QPoint(column, ARow));
    return cells;
}

// The smallest rectangle holding every pixel not of the background colour.
QRect Ink(const QImage &image, const QColor &background)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// The contrast ratio of two colours, from their relative luminance.
double Contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &colour) {
        const auto linear = [](double channel) {
            return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
    };
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// The contrast of a cell's text to its background: that of the pixel that
// stands out most, the core of a glyph.
double TextContrast(const QImage &cell, const QColor &background)
{
    double most = 1;
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x)
            most = std::max(most, Contrast(cell.pixelColor(x, y), background));
    return most;
}

// Sets an application palette for as long as it lives.
class ApplicationPalette {
public:
    explicit ApplicationPalette(const QPalette &palette) { QApplication::setPalette(palette); }
    ~ApplicationPalette() { QApplication::setPalette(Saved); }
    ApplicationPalette(const ApplicationPalette &) = delete;
    ApplicationPalette &operator=(const ApplicationPalette &) = delete;

private:
    QPalette Saved = QApplication::palette();
};

// Invalid: the window colour, no outcome colour.
const QColor Window;

} // namespace

class TestColouring : public QObject {
    Q_OBJECT

private slots:
    void init() { MonitorSettings = TMonitorSettings{}; }

    void rowColouredByOutcome_data();
    void rowColouredByOutcome();
    void headerRow();
    void selectedRowLooksUnselected_data();
    void selectedRowLooksUnselected();
    void headerAndBlankRowNeverColoured();
    void coloursOfTheCurrentPalette();
    void standardDrawingLeftOutUnseen();
    void darkThemeTexts_data();
    void darkThemeTexts();
    void textPlacedAndCut_data();
    void textPlacedAndCut();
    void reportRepaintsItsRowOnly();
    void longTextPaintsItsStart_data();
    void longTextPaintsItsStart();

    void outcomeColour_data();
    void outcomeColour();
};

void TestColouring::rowColouredByOutcome_data()
{
    QTest::addColumn<QString>("successes");
    QTest::addColumn<QString>("results");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("never swept") << ""
                                 << "" << Window;
    QTest::newRow("no success count") << ""
                                      << "3" << Window;
    QTest::newRow("no result count") << "3"
                                     << "" << Window;
    QTest::newRow("sweep started, no result yet") << "0"
                                                  << "0" << Window;
    QTest::newRow("none of 3") << "0"
                               << "3" << platform::clFuchsia;
    QTest::newRow("2 of 3") << "2"
                            << "3" << platform::clYellow;
    QTest::newRow("3 of 3") << "3"
                            << "3" << platform::clAqua;
    QTest::newRow("hexadecimal counts") << "$3"
                                        << "$3" << Window;
}

// Every column takes the row's colour, the note and the filler included,
// with its own text in black on it.
void TestColouring::rowColouredByOutcome()
{
    QFETCH(QString, successes);
    QFETCH(QString, results);
    QFETCH(QColor, colour);
    HostTable table(
        {{successes, results, "10.0.0.1", "10.0.0.1", "note"}, {"1", "1", "10.0.0.2", "10.0.0.2", "other"}});
    QVERIFY(QTest::qWaitForWindowExposed(&table.Form));

    const QColor fill = colour.isValid() ? colour : table.Role(QPalette::Base);
    for (int column = 0; column < HostColumnCount; ++column)
        QVERIFY2(table.Cell(column, 1) == table.Expected(column, 1, fill), qPrintable(QString::number(column)));
    // The next row keeps to its own counts.
    QVERIFY(table.Cell(NoteColumn, 2) == table.Expected(NoteColumn, 2, platform::clAqua));
}

// Button colour, black text centred on one line, the filler's header empty;
// the raised edges go round the inside.
void TestColouring::headerRow()
{
    HostTable table({});
    QVERIFY(QTest::qWaitForWindowExposed(&table.Form));
    const QColor button = table.Role(QPalette::Button);

    for (int column = 0; column < HostColumnCount; ++column) {
        const QImage cell = table.Cell(column, 0);
        const QRect inside = cell.rect().adjusted(1, 1, -1, -1);
        QVERIFY2(cell.copy(inside) == table.Expected(column, 0, button, HeaderFormat).copy(inside),
                 qPrintable(QString::number(column)));
    }
    const QImage first = table.Cell(SuccessColumn, 0);
    const QRect ink = Ink(first.copy(first.rect().adjusted(1, 1, -1, -1)), button);
    QVERIFY(!ink.isEmpty());
    QVERIFY(std::abs(ink.left() - (first.width() - 2 - 1 - ink.right())) <= 1);
}

void TestColouring::selectedRowLooksUnselected_data()
{
    QTest::addColumn<QString>("successes");
    QTest::addColumn<QString>("results");

    QTest::newRow("window colour") << ""
                                   << "";
    QTest::newRow("none answered") << "0"
                                   << "2";
    QTest::newRow("all answered") << "2"
                                  << "2";
}

// Selecting a row changes no pixel; with the keyboard focus on the table
// only a frame round the row marks it.
void TestColouring::selectedRowLooksUnselected()
{
    QFETCH(QString, successes);
    QFETCH(QString, results);
    HostTable table({{"1", "2", "10.0.0.1", "10.0.0.1", ""}, {successes, results, "10.0.0.2", "10.0.0.2", "note"}});
    TStringGrid &grid = table.Grid();
    QVERIFY(QTest::qWaitForWindowExposed(&table.Form));
    const QImage unselected = table.RowPixels(2);

    grid.SetRow(2);
    QVERIFY(grid.selectionModel()->isRowSelected(1));
    QVERIFY(!grid.hasFocus());
    QCOMPARE(table.RowPixels(2), unselected);

    table.Form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&table.Form));
    grid.setFocus();
    QTRY_VERIFY(grid.hasFocus());
    const QImage focused = table.RowPixels(2);
    const QRect inside = focused.rect().adjusted(1, 1, -1, -1);
    QCOMPARE(focused.copy(inside), unselected.copy(inside));
    QVERIFY(focused != unselected);
}

// Counts in the header cells or in the trailing blank row colour nothing;
// once the blank row becomes a host row, the same texts colour it.
void TestColouring::headerAndBlankRowNeverColoured()
{
    HostTable table({{"3", "3", "10.0.0.1", "10.0.0.1", ""}});
    TStringGrid &grid = table.Grid();
    grid.SetCell(SuccessColumn, 0, "0");
    grid.SetCell(AttemptColumn, 0, "3");
    grid.SetRows(2, {"0", "3", "stale", "", "note"});
    QVERIFY(QTest::qWaitForWindowExposed(&table.Form));

    for (int column = 0; column < HostColumnCount; ++column) {
        QVERIFY(table.Cell(column, 2) == table.Expected(column, 2, table.Role(QPalette::Base)));
        const QImage header = table.Cell(column, 0);
        const QRect inside = header.rect().adjusted(1, 1, -1, -1);
        QVERIFY(header.copy(inside) ==
                table.Expected(column, 0, table.Role(QPalette::Button), HeaderFormat).copy(inside));
    }

    grid.SetRowCount(4);
    for (int column = 0; column < HostColumnCount; ++column)
        QVERIFY(table.Cell(column, 2) == table.Expected(column, 2, platform::clFuchsia));
}

// The window's handler covers every cell, so leaving the grid's standard
// fill and text out under it changes no pixel: header, coloured, blank,
// selected and focused rows alike.
void TestColouring::standardDrawingLeftOutUnseen()
{
    HostTable table({{"0", "3", "10.0.0.1", "10.0.0.1", "note"},
                     {"2", "3", "a host name far too long for its column", "10.0.0.2", "長い備考"},
                     {"3", "3", "", "10.0.0.3", ""}});
    TStringGrid &grid = table.Grid();
    QVERIFY(grid.OnDrawCellFillsCell);
    grid.SetRow(2);
    table.Form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&table.Form));
    grid.setFocus();
    QTRY_VERIFY(grid.hasFocus());
    const auto pixels = [&grid] {
        return std::pair(grid.horizontalHeader()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32),
                         grid.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32));
    };
    const auto leftOut = pixels();

    grid.OnDrawCellFillsCell = false;
    QVERIFY(pixels().first == leftOut.first);
    QVERIFY(pixels().second == leftOut.second);
}

// The window and button colours are the palette's of the moment; the text
// stays black whatever the palette's text colours are.
void TestColouring::coloursOfTheCurrentPalette()
{
    HostTable table({{"", "", "10.0.0.1", "10.0.0.1", "note"}, {"1", "2", "10.0.0.2", "10.0.0.2", ""}});
    QPalette palette = table.Form.palette();
    palette.setColor(QPalette::Base, QColor(200, 220, 240));
    palette.setColor(QPalette::Button, QColor(230, 200, 160));
    palette.setColor(QPalette::Text, QColor(200, 0, 0));
    palette.setColor(QPalette::ButtonText, QColor(0, 0, 200));
    table.Form.setPalette(palette);
    QVERIFY(QTest::qWaitForWindowExposed(&table.Form));
    QCOMPARE(table.Role(QPalette::Base), QColor(200, 220, 240));

    for (int column = 0; column < HostColumnCount; ++column) {
        QVERIFY2(table.Cell(column, 1) == table.Expected(column, 1, QColor(200, 220, 240)),
                 qPrintable(QString::number(column)));
        QVERIFY2(table.Cell(column, 2) == table.Expected(column, 2, platform::clYellow),
                 qPrintable(QString::number(column)));
        const QImage header = table.Cell(column, 0);
        const QRect inside = header.rect().adjusted(1, 1, -1, -1);
        QVERIFY2(header.copy(inside) == table.Expected(column, 0, QColor(230, 200, 160), HeaderFormat).copy(inside),
                 qPrintable(QString::number(column)));
    }
}

void TestColouring::darkThemeTexts_data()
{
    QTest::addColumn<bool>("forApplication"); // else for the window
    QTest::addColumn<QColor>("window");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("buttonText");

    QTest::newRow("on the window, white texts")
        << false << QColor(53, 53, 53) << QColor(Qt::white) << QColor(Qt::white);
    QTest::newRow("on the window, tinted texts")
        << false << QColor(40, 44, 52) << QColor(255, 230, 150) << QColor(170, 210, 255);
    QTest::newRow("for the application, just below mid grey")
        << true << QColor(126, 126, 126) << QColor(240, 240, 240) << QColor(225, 245, 225);
}

// Where the window colour is dark, rows without an outcome colour take the
// palette's text colour and the header its button text colour, readable on
// their dark fills; outcome rows keep their black text.
void TestColouring::darkThemeTexts()
{
    QFETCH(bool, forApplication);
    QFETCH(QColor, window);
    QFETCH(QColor, text);
    QFETCH(QColor, buttonText);
    QPalette dark = QApplication::palette();
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Button, QColor(60, 60, 60));
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::ButtonText, buttonText);
    std::optional<ApplicationPalette> applicationPalette;
    if (forApplication)
        applicationPalette.emplace(dark);
    HostTable table({{"", "", "10.0.0.1", "10.0.0.1", "note"}, {"1", "2", "10.0.0.2", "10.0.0.2", "other"}});
    if (!forApplication)
        table.Form.setPalette(dark);
    QVERIFY(QTest::qWaitForWindowExposed(&table.Form));
    QCOMPARE(table.Role(QPalette::Window), window);

    for (int column = 0; column < HostColumnCount; ++column) {
        QVERIFY2(table.Cell(column, 1) == table.Expected(column, 1, QColor(30, 30, 30), 0, text),
                 qPrintable(QString::number(column)));
        QVERIFY2(table.Cell(column, 2) == table.Expected(column, 2, platform::clYellow),
                 qPrintable(QString::number(column)));
        const QImage header = table.Cell(column, 0);
        const QRect inside = header.rect().adjusted(1, 1, -1, -1);
        QVERIFY2(header.copy(inside) ==
                     table.Expected(column, 0, QColor(60, 60, 60), HeaderFormat, buttonText).copy(inside),
                 qPrintable(QString::number(column)));
    }
    const QImage header = table.Cell(SuccessColumn, 0);
    QVERIFY(TextContrast(header.copy(header.rect().adjusted(1, 1, -1, -1)), QColor(60, 60, 60)) >= 4.5);
    QVERIFY(TextContrast(table.Cell(HostColumn, 1), QColor(30, 30, 30)) >= 4.5);
    QVERIFY(TextContrast(table.Cell(HostColumn, 2), platform::clYellow) >= 4.5);
}

void TestColouring::textPlacedAndCut_data()
{
    QTest::addColumn<QString>("successes");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("window colour") << "" << Window;
    QTest::newRow("all answered") << "1" << platform::clAqua;
}

// The text starts 2 px right of and 1 px below the cell's corner, wherever
// its glyphs put ink; a text too long for its cell stops 2 px before the
// right edge and leaves the bottom row clear.
void TestColouring::textPlacedAndCut()
{
    QFETCH(QString, successes);
    QFETCH(QColor, colour);
    const QString longText = QString(40, QLatin1Char('W'));
    HostTable table({{successes, "1", "10.0.0.1", "10.0.0.1", longText}});
    QVERIFY(QTest::qWaitForWindowExposed(&table.Form));
    const QColor fill = colour.isValid() ? colour : table.Role(QPalette::Base);

    QImage unplaced(200, 40, QImage::Format_RGB32);
    unplaced.fill(fill);
    {
        QPainter painter(&unplaced);
        painter.setFont(table.Grid().font());
        painter.setPen(Qt::black);
        painter.drawText(unplaced.rect(), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("10.0.0.1"));
    }
    QCOMPARE(Ink(table.Cell(HostColumn, 1), fill).topLeft(), Ink(unplaced, fill).topLeft() + QPoint(2, 1));

    const QImage cut = table.Cell(NoteColumn, 1);
    QVERIFY(QFontMetrics(table.Grid().font()).horizontalAdvance(longText) > cut.width());
    const QRect ink = Ink(cut, fill);
    QVERIFY(ink.right() <= cut.width() - 3);
    QVERIFY(ink.bottom() <= cut.height() - 2);
    QVERIFY(cut == table.Expected(NoteColumn, 1, fill));
}

// A report rewrites its row's texts and repaints that row, each cell once,
// and nothing else; a later write of one cell repaints that cell alone.
void TestColouring::reportRepaintsItsRowOnly()
{
    ScriptedPlatform platform;
    HostTable table({{"", "", "", "a.invalid", ""}, {"", "", "", "10.0.0.2", ""}, {"", "", "", "c.invalid", ""}});
    TStringGrid &grid = table.Grid();
    QVERIFY(QTest::qWaitForWindowExposed(&table.Form));
    // Another window is active: the end of a sweep then leaves the focus
    // alone, and a focus change would repaint the whole view.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));

    platform.Hold();
    table.Form.RetrieveBtn->click();
    // The names that cannot be resolved have had their report and are done;
    // row 2 waits on its echo.
    QTRY_COMPARE(platform.Sends().size(), size_t{1});
    QTRY_COMPARE(table.Form.PendingCount, 1);
    QVERIFY(table.Settle());
    table.TakePainted();

    platform.Release();
    QVERIFY(WaitForSweepEnd(table.Form));
    QCOMPARE(grid.Cell(MessageColumn, 2), std::string("10.0.0.2"));
    QVERIFY(table.Settle());
    QCOMPARE(table.TakePainted(), WholeRow(2));
    for (int column = 0; column < HostColumnCount; ++column) {
        QVERIFY(table.Cell(column, 1) == table.Expected(column, 1, platform::clFuchsia));
        QVERIFY(table.Cell(column, 2) == table.Expected(column, 2, platform::clAqua));
    }
    table.TakePainted();

    grid.SetCell(NoteColumn, 2, "note");
    QVERIFY(table.Settle());
    QCOMPARE(table.TakePainted(), Cells{QPoint(NoteColumn, 2)});
    QVERIFY(table.Cell(NoteColumn, 2) == table.Expected(NoteColumn, 2, platform::clAqua));
}

void TestColouring::longTextPaintsItsStart_data()
{
    QTest::addColumn<int>("column");

    QTest::newRow("host") << int(HostColumn);
    QTest::newRow("note") << int(NoteColumn);
}

// A host or note of 10 MB, as a hand-edited control file can hold, paints
// as its start does, and its cell lays out no more than it can show.
void TestColouring::longTextPaintsItsStart()
{
    QFETCH(int, column);
    const QString start = QStringLiteral("192.0.2.1 本社ルータ");
    const QString whole = start.repeated(10 * 1000 * 1000 / 20); // 20 bytes each
    Row longRow{"1", "1", "10.0.0.1", "10.0.0.1", "note"};
    Row shortRow = longRow;
    longRow[column] = whole;
    shortRow[column] = start.repeated(20);
    HostTable table({longRow, shortRow});
    QVERIFY(QTest::qWaitForWindowExposed(&table.Form));
    QVERIFY(table.Settle());
    QCOMPARE(table.Grid().Cell(column, 1).size(), size_t{10 * 1000 * 1000});

    QElapsedTimer timer;
    timer.start();
    const QImage longPixels = table.RowPixels(1);
    const qint64 longMs = timer.restart();
    const QImage shortPixels = table.RowPixels(2);
    qInfo("row painted in %lld ms with a 10 MB text, %lld ms with 400 bytes", longMs, timer.elapsed());
    QCOMPARE(longPixels, shortPixels);

    const auto laidOut = [&table, column](int row) {
        TextCountingDevice device(table.Grid().viewport()->size());
        const QRect cell = table.Grid().visualRect(table.Grid().model()->index(row - 1, column));
        table.Grid().viewport()->render(&device, cell.topLeft(), QRegion(cell));
        return device.Characters();
    };
    const qsizetype characters = laidOut(1);
    qInfo("%lld characters laid out", qlonglong(characters));
    // The standard painting and the handler each draw the text once: a
    // character a pixel of the cell's width, and a margin.
    QVERIFY(characters > 0);
    QVERIFY(characters <= 2 * (table.Grid().ColWidth(column) + 16));
    QCOMPARE(characters, laidOut(2));
}

void TestColouring::outcomeColour_data()
{
    QTest::addColumn<QString>("successes");
    QTest::addColumn<QString>("results");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("both empty") << ""
                                << "" << QColor();
    QTest::newRow("successes empty") << ""
                                     << "2" << QColor();
    QTest::newRow("results empty") << "2"
                                   << "" << QColor();
    QTest::newRow("0 of 0") << "0"
                            << "0" << QColor();
    QTest::newRow("0 of 1") << "0"
                            << "1" << platform::clFuchsia;
    QTest::newRow("1 of 2") << "1"
                            << "2" << platform::clYellow;
    QTest::newRow("more successes than results") << "3"
                                                 << "2" << platform::clYellow;
    QTest::newRow("successes without results") << "3"
                                               << "0" << platform::clYellow;
    QTest::newRow("2 of 2") << "2"
                            << "2" << platform::clAqua;
    QTest::newRow("equal by value, not by text") << "03"
                                                 << " +3" << platform::clAqua;
    QTest::newRow("00 of 0 by value") << "00"
                                      << "-0" << QColor();
    QTest::newRow("largest count") << "2147483647"
                                   << "2147483647" << platform::clAqua;
    QTest::newRow("past the 32-bit range") << "2147483648"
                                           << "2147483648" << QColor();
    QTest::newRow("hexadecimal with $") << "$10"
                                        << "16" << QColor();
    QTest::newRow("hexadecimal with 0x") << "0"
                                         << "0x10" << QColor();
    QTest::newRow("hexadecimal with x") << "x1"
                                        << "1" << QColor();
    QTest::newRow("trailing space") << "1 "
                                    << "1" << QColor();
    QTest::newRow("sign alone") << "0"
                                << "-" << QColor();
    QTest::newRow("spaces alone") << "  "
                                  << "1" << QColor();
    QTest::newRow("words") << "Ping!"
                           << "1" << QColor();
}

void TestColouring::outcomeColour()
{
    QFETCH(QString, successes);
    QFETCH(QString, results);
    QFETCH(QColor, colour);

    QCOMPARE(OutcomeColour(successes.toStdString(), results.toStdString()).value_or(QColor()), colour);
}

QTEST_MAIN(TestColouring)
#include "tst_colouring.moc"
