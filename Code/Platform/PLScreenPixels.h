#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

// The one conversion between the window system's device pixels (what
// panels, tray hosts and the X server report) and Qt's logical pixels (what
// windows are placed in). Qt keeps each screen's top-left corner where the
// device has it and scales the rest of the screen by its device pixel ratio
// (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS, the desktop's own scale), so a
// point converts by the ratio of the screen it lies on.
class PLScreenPixels
{
public:
    struct Screen
    {
        QRect logical; // QScreen::geometry()
        double ratio = 1; // QScreen::devicePixelRatio()
        QRect device() const;
    };

    // The screens of the running application.
    static QList<Screen> screens();

    // A point in device pixels in logical pixels. A point on no screen
    // converts by the nearest screen.
    static QPoint toLogical(const QPoint &device, const QList<Screen> &screens);
    static QPoint toLogical(const QPoint &device) { return toLogical(device, screens()); }
    static QPoint toDevice(const QPoint &logical, const QList<Screen> &screens);
    static QRect toDevice(const QRect &logical, const QList<Screen> &screens);
};
