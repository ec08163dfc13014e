#include "app/WindowIcon.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QWidget>

namespace {

// Points of the icon's 64-pixel drawing, each in the middle of a plain area
// wide enough to hold a whole pixel of the smallest size: the table's header
// and the row where some answered, right of its text.
struct IconPoint {
    double X;
    double Y;
    QColor Colour;
};
const IconPoint Points[] = {
    {26.0, 14.5, QColor(0xc8, 0xc8, 0xc8)},
    {40.5, 35.5, QColor(0xff, 0xff, 0x00)},
};

} // namespace

class TestWindowIcon : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InstallWindowIcon(); }

    void everySizeIsDrawnFromTheProjectIcon_data()
    {
        QTest::addColumn<int>("size");
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
            QTest::addRow("%dx%d", size, size) << size;
    }

    void everySizeIsDrawnFromTheProjectIcon()
    {
        QFETCH(int, size);
        const QIcon icon = QApplication::windowIcon();
        QVERIFY(!icon.isNull());
        QVERIFY(icon.availableSizes().contains(QSize(size, size)));
        const QImage image = icon.pixmap(QSize(size, size)).toImage();
        QCOMPARE(image.size(), QSize(size, size));
        for (const IconPoint &point : Points) {
            const QPoint at(static_cast<int>(point.X * size / 64), static_cast<int>(point.Y * size / 64));
            QCOMPARE(image.pixelColor(at).name(), point.Colour.name());
        }
    }

    void aNewWindowShowsIt()
    {
        QWidget window;
        const QImage shown = window.windowIcon().pixmap(QSize(32, 32)).toImage();
        const QImage installed = QApplication::windowIcon().pixmap(QSize(32, 32)).toImage();
        QVERIFY(!shown.isNull());
        QCOMPARE(shown, installed);
    }
};

QTEST_MAIN(TestWindowIcon)
#include "tst_windowicon.moc"
