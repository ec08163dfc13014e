#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QSize>
#include <memory>

// A paint device that draws nothing and counts the characters of every text
// item a painter hands it: what Qt laid out to draw, shown or not.
class TextCountingDevice : public QPaintDevice {
public:
    explicit TextCountingDevice(QSize size);
    ~TextCountingDevice() override;

    qsizetype Characters() const;
    QPaintEngine *paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    QSize Size;
    std::unique_ptr<Engine> Counter;
};
