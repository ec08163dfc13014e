/*
 * A paint device whose engine draws nothing and only totals the characters of the text items it
 * receives. The device owns the engine and gives it to any QPainter through paintEngine, and
 * metric reports the given size at 96 DPI and a pixel ratio of 1.
 */
#include "tests/support/TextCountingDevice.h"

class TextCountingDevice::Engine : public QPaintEngine {
public:
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    // The base class draws every other shape as polygons, and these as the
    // other overload.
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
    // Adds the UTF-16 length of each item's text; the total covers the device's whole life and is
    // never reset.
    void drawTextItem(const QPointF &, const QTextItem &item) override { Characters += item.text().size(); }
    // User marks an engine type of our own, not one of Qt's built-in engines.
    Type type() const override { return User; }

    qsizetype Characters = 0;
};

TextCountingDevice::TextCountingDevice(QSize size) : Size(size), Counter(std::make_unique<Engine>()) {}

TextCountingDevice::~TextCountingDevice() = default;

qsizetype TextCountingDevice::Characters() const { return Counter->Characters; }

QPaintEngine *TextCountingDevice::paintEngine() const { return Counter.get(); }

int TextCountingDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return Size.width();
    case PdmHeight:
        return Size.height();
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDepth:
        return 32;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // A ratio of 1 scaled by the factor that QPaintDevice uses for this metric.
        return static_cast<int>(devicePixelRatioFScale());
    default:
        return 0;
    }
}
