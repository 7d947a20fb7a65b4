/*
 * Draws a button's bezel and title with the theme its bezel style picks, and hands a part to the
 * base cell's drawing when the theme has nothing for it. The constructor chooses the theme once.
 * drawBezel asks it for an outline path, then fills that path with a vertical gradient and strokes
 * it, each only when the theme gives one. drawTitle places the title by its own rule for each
 * style and dims it on a disabled button.
 */
#include "MWMavericksButtonCell.h"

#include "MWAppearancePalette.h"
#include "MWButton.h"
#include "MWButtonTextDrawing.h"
#include "MWPushButtonTheme.h"
#include "MWTexturedButtonTheme.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

MWMavericksButtonCell::MWMavericksButtonCell(int bezelStyle)
    : m_bezelStyle(bezelStyle)
{
    // Only these two styles get a theme; any other leaves m_theme null, so both draw methods fall
    // back to MWButtonCell.
    if (bezelStyle == TexturedRoundedBezelStyle)
        m_theme = std::make_unique<MWTexturedButtonTheme>();
    else if (bezelStyle == RoundedBezelStyle)
        m_theme = std::make_unique<MWPushButtonTheme>();
}

// m_bezelStyle keeps its default RoundedBezelStyle here, so drawTitle centres the title within the
// frame.
MWMavericksButtonCell::MWMavericksButtonCell(std::unique_ptr<MWMavericksButtonTheme> theme)
    : m_theme(std::move(theme))
{ }

MWMavericksButtonCell::~MWMavericksButtonCell() = default;

const MWMavericksButtonTheme *MWMavericksButtonCell::buttonTheme() const
{
    return m_theme.get();
}

void MWMavericksButtonCell::drawBezel(QPainter &painter, const QRectF &frame, const MWButton &button) const
{
    const MWMavericksButtonTheme *theme = buttonTheme();
    const bool dark = mw_isDark(&button);
    const std::optional<QPainterPath> path = theme ? theme->drawingPathForFrame(frame) : std::nullopt;
    // No theme, or a theme without an outline: nothing of the theme's can be drawn.
    if (!path) {
        MWButtonCell::drawBezel(painter, frame, button);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (const std::optional<QGradientStops> stops = theme->backgroundGradient(dark)) {
        // Bottom to top; pressed, the shading turns over.
        const QRectF bounds = path->boundingRect();
        const bool pressed = button.isDown();
        // Stop 0 lands at the start point: the bottom left of the path's bounds normally, the top
        // left while pressed.
        QLinearGradient gradient(pressed ? bounds.topLeft() : bounds.bottomLeft(),
            pressed ? bounds.bottomLeft() : bounds.topLeft());
        gradient.setStops(*stops);
        painter.fillPath(*path, gradient);
    }
    // Stroked after the fill, one pixel wide, so the outline sits on top of the gradient.
    if (const std::optional<QColor> stroke = theme->strokeColor(dark))
        painter.strokePath(*path, QPen(*stroke, 1));
    // Restoring drops the antialiasing hint before the title is drawn.
    painter.restore();
}

QRectF MWMavericksButtonCell::drawTitle(
    QPainter &painter, const QString &title, const QRectF &frame, const MWButton &button) const
{
    const MWMavericksButtonTheme *theme = buttonTheme();
    const std::optional<MWButtonTitleAttributes> attributes
        = theme ? theme->titleAttributes(mw_isDark(&button)) : std::nullopt;
    if (!attributes)
        return MWButtonCell::drawTitle(painter, title, frame, button);
    const QFontMetricsF metrics(button.font());
    const double titleHeight = metrics.height();
    // Textured buttons centre on the whole button and sit one higher: height 22, title 16 gives 11
    // - 8 - 1 = 2. Others centre in the frame: frame y 3, height 20, title 16 gives 3 + 2 = 5.
    const double y = m_bezelStyle == TexturedRoundedBezelStyle
        ? button.height() * 0.5 - titleHeight * 0.5 - 1
        : frame.y() + (frame.height() - titleHeight) / 2;
    // Only the top moves; the rect keeps the frame's height and is returned as drawn.
    const QRectF rect(frame.x(), y, frame.width(), frame.height());
    QColor color = attributes->foreground;
    // Disabled halves the alpha, so an opaque title draws at 0.5.
    if (!button.isEnabled())
        color.setAlphaF(color.alphaF() * 0.5f);
    mw_drawButtonTitle(painter, rect, title, button.font(), color, attributes->shadow, attributes->kerning);
    return rect;
}
