/*
 * Draws a back or forward button's title shifted sideways and one point up, in the button's text
 * colour for its enabled state, with a one-point embossing shadow.
 */
#include "DDNavigationButtonCell.h"

#include "MWAppearancePalette.h"
#include "MWButton.h"
#include "MWButtonTextDrawing.h"

#include <QFontMetricsF>
#include <QPainter>

QRectF DDNavigationButtonCell::drawTitle(
    QPainter &painter, const QString &title, const QRectF &frame, const MWButton &button) const
{
    const double sideways = button.tag() == 1 ? 3 : -3;
    const QRectF moved = frame.translated(sideways, -1);
    const QColor color = button.palette().color(
        button.isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    // The embossed look is light below the letters on a light button and
    // dark on a dark one.
    const MWShadow shadow {mw_isDark(&button) ? QColor(0, 0, 0, 128) : QColor(Qt::white), QPointF(0, 1), 0};
    const QFontMetricsF metrics(button.font());
    // Centres the font's line height in the moved frame; e.g. a 22-point frame with a 16-point
    // line starts the text 3 points lower.
    const QRectF rect(
        moved.x(), moved.y() + (moved.height() - metrics.height()) / 2, moved.width(), moved.height());
    mw_drawButtonTitle(painter, rect, title, button.font(), color, shadow, 0);
    return rect;
}
