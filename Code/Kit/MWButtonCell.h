#pragma once

#include <QRectF>
#include <QString>

class MWButton;
class MWMavericksButtonTheme;
class QPainter;

// Draws a button's bezel and title. The plain cell draws them as the
// desktop's style does; subclasses draw with a theme or nudge the title.
class MWButtonCell
{
public:
    virtual ~MWButtonCell() = default;

    // The theme to draw with, or none for the style's own drawing.
    virtual const MWMavericksButtonTheme *buttonTheme() const { return nullptr; }
    virtual void drawBezel(QPainter &painter, const QRectF &frame, const MWButton &button) const;
    // Returns the rectangle the title was drawn in.
    virtual QRectF drawTitle(
        QPainter &painter, const QString &title, const QRectF &frame, const MWButton &button) const;
};
