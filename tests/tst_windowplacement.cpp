// The stored window geometry and column widths against screens of our own
// making: which screen takes the window, and how far a value is brought in.
#include "settings/WindowPlacement.h"

#include <QTest>

using Placement = std::optional<QPoint>;
// Registers the optional position, and the optional width below, so that QTest columns can hold
// them and QFETCH can read them back.
Q_DECLARE_METATYPE(Placement)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// The second screen lies right of the primary from x 1920 and stands 200 pixels higher, so its top
// is negative and the two screens differ in size.
const QRect Primary(0, 0, 1920, 1040);
const QRect Second(1920, -200, 1280, 1024);
// The size asked for when the stored one is unusable or no screen is given.
const QSize Designed(450, 274);

} // namespace

class TestWindowPlacement : public QObject {
    Q_OBJECT

private slots:
    void placesWithinAScreen_data();
    void placesWithinAScreen();
    void columnWidthWithinTheWidestScreen_data();
    void columnWidthWithinTheWidestScreen();
};

void TestWindowPlacement::placesWithinAScreen_data()
{
    QTest::addColumn<Placement>("position"); // stored
    QTest::addColumn<QSize>("size");         // stored
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QSize>("placedSize");
    QTest::addColumn<Placement>("placedAt"); // none: centred

    const QList<QRect> two{Primary, Second};
    QTest::newRow("as stored on the primary screen")
        << Placement(QPoint(100, 50)) << QSize(800, 600) << two << QSize(800, 600) << Placement(QPoint(100, 50));
    QTest::newRow("as stored on the second screen")
        << Placement(QPoint(2000, -100)) << QSize(800, 600) << two << QSize(800, 600) << Placement(QPoint(2000, -100));
    // Traced: stored 3000 x 2000 at the second screen's corner comes back as that screen's 1280 x
    // 1024, and the position 1920,-200 is kept because the shrunk window fits there.
    QTest::newRow("larger than the second screen, brought within it")
        << Placement(QPoint(1920, -200)) << QSize(3000, 2000) << two << QSize(1280, 1024)
        << Placement(QPoint(1920, -200));
    // From x 1800 a width of 400 reaches 2200, across the border at 1920, so the stored position
    // is dropped and the window is centred.
    QTest::newRow("across both screens, centred on the primary")
        << Placement(QPoint(1800, 100)) << QSize(400, 300) << two << QSize(400, 300) << Placement();
    QTest::newRow("no position, larger than the primary")
        << Placement() << QSize(5000, 5000) << two << Primary.size() << Placement();
    // A corner at the extremes of 32 bits with the largest size still gives the primary's size,
    // centred.
    QTest::newRow("the far ends of 32 bits") << Placement(QPoint(INT32_MAX, INT32_MIN)) << QSize(INT32_MAX, INT32_MAX)
                                             << two << Primary.size() << Placement();
    // A width of zero with the smallest height counts as no size: the designed size at the stored
    // position.
    QTest::newRow("no size: the designed one")
        << Placement(QPoint(0, 0)) << QSize(0, INT32_MIN) << two << Designed << Placement(QPoint(0, 0));
    QTest::newRow("no screen: designed and centred")
        << Placement(QPoint(0, 0)) << QSize(800, 600) << QList<QRect>{} << Designed << Placement();
}

void TestWindowPlacement::placesWithinAScreen()
{
    QFETCH(Placement, position);
    QFETCH(QSize, size);
    QFETCH(QList<QRect>, screens);
    QFETCH(QSize, placedSize);
    QFETCH(Placement, placedAt);

    // The stored position and size go in as one pair, next to the designed size and the screens;
    // the size and the position are checked separately.
    const TWindowPlacement placement = PlaceWindow({position, size}, Designed, screens);
    QCOMPARE(placement.Size, placedSize);
    QCOMPARE(placement.Position, placedAt);
}

void TestWindowPlacement::columnWidthWithinTheWidestScreen_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<std::optional<int>>("width"); // none: the column keeps its own

    // The second screen is listed first but is narrower, 1280 against 1920, so the cap must come
    // from the widest screen.
    const QList<QRect> two{Second, Primary};
    QTest::newRow("as stored") << 1500 << two << std::optional<int>(1500);
    QTest::newRow("the widest screen, not the first") << INT32_MAX << two << std::optional<int>(1920);
    QTest::newRow("zero") << 0 << two << std::optional<int>(0);
    // Zero and negative widths pass through unchanged.
    QTest::newRow("negative, the column hidden") << -1 << two << std::optional<int>(-1);
    QTest::newRow("smallest, the column hidden") << INT32_MIN << two << std::optional<int>(INT32_MIN);
    // With no screen there is no width to cap against, so no width is returned.
    QTest::newRow("no screen") << 100 << QList<QRect>{} << std::optional<int>();
}

void TestWindowPlacement::columnWidthWithinTheWidestScreen()
{
    QFETCH(int, stored);
    QFETCH(QList<QRect>, screens);
    QFETCH(std::optional<int>, width);

    QCOMPARE(ColumnWidthOf(stored, screens), width);
}

QTEST_APPLESS_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
