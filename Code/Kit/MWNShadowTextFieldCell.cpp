/*
 * Paints the label's text a second time in the shadow colour, shifted by the shadow offset, before
 * the label's own painting draws the real text over it.
 */
#include "MWNShadowTextFieldCell.h"

#include <QPainter>
#include <QStyle>

MWNShadowTextFieldCell::MWNShadowTextFieldCell(QWidget *parent)
    : QLabel(parent)
{ }

MWNShadowTextFieldCell::MWNShadowTextFieldCell(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{ }

void MWNShadowTextFieldCell::paintEvent(QPaintEvent *event)
{
    {
        // Scoped so this painter ends before QLabel::paintEvent opens its own on the same widget.
        QPainter painter(this);
        painter.save();
        painter.setPen(shadowColor());
        const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        // Same alignment, wrapping and margins as the label, so the shadow lines up under the
        // text.
        const int flags = int(alignment()) | (wordWrap() ? int(Qt::TextWordWrap) : 0);
        painter.drawText(area.translated(shadowOffset()), flags, text());
        painter.restore();
    }
    QLabel::paintEvent(event);
}

#include "moc_MWNShadowTextFieldCell.cpp"
