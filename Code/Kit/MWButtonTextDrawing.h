#pragma once

#include "MWShadow.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <optional>

class QPainter;

// Draws one line of a button title centred across `rect`, its shadow first.
void mw_drawButtonTitle(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font,
    const QColor &color, const std::optional<MWShadow> &shadow, double kerning);
