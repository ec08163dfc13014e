#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

class QWidget;

namespace platform {

// Places a top-level window by its outer rectangle, the frame included: at
// an outer size, or around its client size when none is given, and at an
// outer top-left, or centred on its screen when none is given. Without a
// frame, outer and client are the same.
//
// A window manager frames a window only once it is asked to map it, so the
// first show places it with the frame seen last on a window of its kind, or
// of any kind (none for the first window), and the window is placed again
// as soon as its own frame is known, at the latest at its first expose,
// before it is painted. The operator's later moves and resizes are left
// alone.
class TOuterPlacement : public QObject {
public:
    explicit TOuterPlacement(QWidget &window);

    // Both are taken at the first show; until then the client stands for
    // the outer size.
    void SetOuterSize(QSize size);
    void SetOuterTopLeft(std::optional<QPoint> topLeft);

    // The window's outer rectangle, with the frame its window manager has
    // added by now, which QWidget::frameGeometry may not have seen.
    static QRect OuterRect(const QWidget &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Place(QMargins frame);

    QWidget &Window;
    std::optional<QSize> OuterSize;
    std::optional<QPoint> OuterTopLeft;
    bool Shown = false;
    // The frame the window was last placed with.
    QMargins PlacedFrame;
};

} // namespace platform
