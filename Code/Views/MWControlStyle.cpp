/*
 * A proxy style repaints checkbox indicators and horizontal sliders and passes every other element
 * and control to the base style. Both kinds of drawing take their colours from edgeColor and
 * accentColor. These build a colour from the palette's Active group and pass it through
 * STContrast::legibleOn against the window colour with minimumContrast. Painting uses the option's
 * state for enabled, checked, partial and focus, and saves and restores the painter around its
 * work.
 */
#include "MWControlStyle.h"

#include "STContrast.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <algorithm>

namespace {
QColor mix(const QColor &a, const QColor &b, double t)
{
    // A straight per-channel blend that ignores alpha: t = 0 gives a, and t = 0.45 is 55 % a and
    // 45 % b.
    return QColor::fromRgbF(float(a.redF() * (1 - t) + b.redF() * t),
        float(a.greenF() * (1 - t) + b.greenF() * t), float(a.blueF() * (1 - t) + b.blueF() * t));
}

QPalette::ColorGroup groupOf(const QStyleOption *option)
{
    // Enabled controls always use the Active group, even in an inactive window.
    return option->state & QStyle::State_Enabled ? QPalette::Active : QPalette::Disabled;
}
} // namespace

MWControlStyle::MWControlStyle(QStyle *base)
    : QProxyStyle(base)
{ }

QColor MWControlStyle::edgeColor(const QPalette &palette, bool enabled)
{
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    // Quieter than text, and quieter again when disabled, but never so
    // quiet that the control's shape is lost.
    return STContrast::legibleOn(mix(text, window, enabled ? 0.45 : 0.6), window, minimumContrast);
}

QColor MWControlStyle::accentColor(const QPalette &palette, bool enabled)
{
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    // A disabled control gets the edge colour, so a checked box or a slider's filled part shows no
    // highlight colour.
    if (!enabled)
        return edgeColor(palette, false);
    return STContrast::legibleOn(
        palette.color(QPalette::Active, QPalette::Highlight), window, minimumContrast);
}

void MWControlStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    if (element != PE_IndicatorCheckBox) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const bool enabled = option->state & State_Enabled;
    const bool on = option->state & State_On;
    const bool partly = option->state & State_NoChange;
    const QPalette &palette = option->palette;
    // On pixel centres, so that a one-pixel edge is one solid pixel wide.
    const int side = std::min(option->rect.width(), option->rect.height()) - 1;
    const QRectF box(option->rect.x() + (option->rect.width() - side) / 2 + 0.5,
        option->rect.y() + (option->rect.height() - side) / 2 + 0.5, side - 1, side - 1);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QColor accent = accentColor(palette, enabled);
    // Checked or partial boxes are filled with the accent; others get the base colour inside an
    // edge outline.
    if (on || partly) {
        painter->setPen(QPen(accent, 1));
        painter->setBrush(accent);
    } else {
        painter->setPen(QPen(edgeColor(palette, enabled), 1));
        painter->setBrush(palette.color(groupOf(option), QPalette::Base));
    }
    painter->drawRoundedRect(box, 2.5, 2.5);
    // The mark in whichever of white or black reads on the fill.
    const QColor mark = STContrast::ratio(Qt::white, accent) >= STContrast::ratio(Qt::black, accent)
        ? QColor(Qt::white)
        : QColor(Qt::black);
    // The stroke grows with the box but never drops below 1.5: side 15 gives 1.875.
    painter->setPen(QPen(mark, std::max(1.5, side / 8.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    // The partial state wins over on, drawing a dash in place of the tick.
    if (partly) {
        painter->drawLine(QPointF(box.left() + side * 0.25, box.center().y()),
            QPointF(box.right() - side * 0.25, box.center().y()));
    } else if (on) {
        QPainterPath check;
        check.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
        check.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
        check.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.30);
        painter->drawPath(check);
    }
    if (option->state & State_HasFocus) {
        // The focus ring always uses the enabled accent, 2 pixels outside the box.
        painter->setPen(QPen(accentColor(palette, true), 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(box.adjusted(-2, -2, 2, 2), 3.5, 3.5);
    }
    painter->restore();
}

void MWControlStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget) const
{
    const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option);
    // Vertical sliders, and options that are not slider options, are drawn by the base style.
    if (control != CC_Slider || !slider || slider->orientation != Qt::Horizontal) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const bool enabled = slider->state & State_Enabled;
    const QPalette &palette = slider->palette;
    const QRect groove = subControlRect(CC_Slider, slider, SC_SliderGroove, widget);
    const QRect handle = subControlRect(CC_Slider, slider, SC_SliderHandle, widget);
    const QColor edge = edgeColor(palette, enabled);
    const QColor accent = accentColor(palette, enabled);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const double cy = handle.center().y() + 0.5;
    // A 4-pixel track centred on the knob's row, inset 1 pixel from each end of the groove.
    const QRectF track(groove.left() + 1, cy - 2, groove.width() - 2, 4);
    painter->setPen(Qt::NoPen);
    painter->setBrush(edge);
    painter->drawRoundedRect(track, 2, 2);
    // The part up to the knob in the accent: the value at a glance. Off,
    // it is the track's colour, so a disabled slider never looks set.
    const bool reversed = slider->upsideDown != (slider->direction == Qt::RightToLeft);
    QRectF used = track;
    if (reversed)
        used.setLeft(handle.center().x());
    else
        used.setRight(handle.center().x());
    painter->setBrush(accent);
    painter->drawRoundedRect(used, 2, 2);

    if ((slider->subControls & SC_SliderTickmarks) && slider->tickPosition != QSlider::NoTicks
        && slider->maximum > slider->minimum) {
        // Falls back to the page step, and to at least 1, so the loop always advances.
        const int interval = slider->tickInterval > 0 ? slider->tickInterval : std::max(1, slider->pageStep);
        const int length = handle.width();
        painter->setPen(QPen(edge, 1));
        for (int value = slider->minimum; value <= slider->maximum; value += interval) {
            // Positions span the groove minus the knob's width and are shifted by half the knob,
            // so each tick lines up under the knob's centre at that value.
            const int x = sliderPositionFromValue(
                              slider->minimum, slider->maximum, value, groove.width() - length, reversed)
                + groove.left() + length / 2;
            if (slider->tickPosition & QSlider::TicksAbove)
                painter->drawLine(QPointF(x + 0.5, groove.top()), QPointF(x + 0.5, groove.top() + 3));
            if (slider->tickPosition & QSlider::TicksBelow)
                painter->drawLine(QPointF(x + 0.5, groove.bottom() - 3), QPointF(x + 0.5, groove.bottom()));
        }
    }

    // A 20 by 20 handle gives radius 8.5, keeping the 1.5 outline inside the handle.
    const double radius = std::min(handle.width(), handle.height()) / 2.0 - 1.5;
    const QPointF centre(handle.center().x() + 0.5, cy);
    painter->setBrush(palette.color(QPalette::Active, QPalette::Base));
    painter->setPen(QPen(enabled && (slider->state & State_HasFocus) ? accent : edge, 1.5));
    painter->drawEllipse(centre, radius, radius);
    painter->restore();
}

#include "moc_MWControlStyle.cpp"
