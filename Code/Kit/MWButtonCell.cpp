/*
 * Draws the plain cell: the bezel as the widget style's command-button panel, and the title
 * through mw_drawButtonTitle.
 */
#include "MWButtonCell.h"

#include "MWButton.h"
#include "MWButtonTextDrawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

void MWButtonCell::drawBezel(QPainter &painter, const QRectF &frame, const MWButton &button) const
{
    if (!button.isBordered())
        return;
    QStyleOptionButton option;
    option.initFrom(&button);
    option.rect = frame.toRect();
    // Pressed buttons, and buttons whose state is on or mixed, draw sunken.
    if (button.isDown() || button.isHighlighted())
        option.state |= QStyle::State_Sunken;
    button.style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, &button);
}

QRectF MWButtonCell::drawTitle(
    QPainter &painter, const QString &title, const QRectF &frame, const MWButton &button) const
{
    // An explicit title colour wins; otherwise ButtonText from the active or disabled group.
    const QColor color = button.titleColor().isValid()
        ? button.titleColor()
        : button.palette().color(
            button.isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    const QFontMetricsF metrics(button.font());
    // The title is drawn top-aligned, so the top is shifted to centre one line: a 24-high frame
    // with 16-high text starts 4 down.
    const QRectF rect(
        frame.x(), frame.y() + (frame.height() - metrics.height()) / 2, frame.width(), frame.height());
    mw_drawButtonTitle(painter, rect, title, button.font(), color, button.textShadow(), 0);
    return rect;
}
