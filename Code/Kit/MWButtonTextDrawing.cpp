/*
 * Draws a title with optional letter spacing and shadow; save and restore keep the painter's font
 * and pen unchanged for the caller.
 */
#include "MWButtonTextDrawing.h"

#include <QPainter>

void mw_drawButtonTitle(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font,
    const QColor &color, const std::optional<MWShadow> &shadow, double kerning)
{
    QFont shaped = font;
    // Zero keeps the font's own spacing; any other value replaces it with that absolute spacing.
    if (kerning != 0)
        shaped.setLetterSpacing(QFont::AbsoluteSpacing, kerning);
    painter.save();
    painter.setFont(shaped);
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine;
    // The shadow goes first, offset, so the title paints over it.
    if (shadow) {
        painter.setPen(shadow->color);
        painter.drawText(rect.translated(shadow->offset), flags, text);
    }
    painter.setPen(color);
    painter.drawText(rect, flags, text);
    painter.restore();
}
