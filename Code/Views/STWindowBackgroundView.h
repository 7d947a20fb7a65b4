#pragma once

#include "MWView.h"
#include "MWViewController.h"

#include <QImage>
#include <QPainterPath>
#include <optional>

// The main window's visible shape: a rounded body with an optional arrow
// pointing at the panel icon, a band at the top and at the bottom, and its
// own drop shadow. Where no compositor runs the window cannot be
// translucent; then the window is cut to the body (bodyMask) and no
// shadow is drawn.
class STWindowBackgroundView : public MWView
{
    Q_OBJECT

public:
    enum class ArrowEdge {
        Top,
        Bottom,
    };

    static constexpr double inset = 1.5;
    static constexpr double topBandHeight = 43;
    static constexpr double bottomBandHeight = 37;

    explicit STWindowBackgroundView(QWidget *parent = nullptr);
    ~STWindowBackgroundView() override;

    bool showsArrow() const { return m_showsArrow; }
    void setShowsArrow(bool shows);
    // Top for a window under a top panel, bottom for one above a bottom panel.
    ArrowEdge arrowEdge() const { return m_arrowEdge; }
    void setArrowEdge(ArrowEdge edge);
    // The tip's x in view coordinates; none is the body's centre.
    std::optional<double> arrowX() const { return m_arrowX; }
    void setArrowX(std::optional<double> x);
    bool showsTopContentBorder() const { return m_showsTopContentBorder; }
    void setShowsTopContentBorder(bool shows);
    bool showsBottomContentBorder() const { return m_showsBottomContentBorder; }
    void setShowsBottomContentBorder(bool shows);
    // The three sizes take effect with the next repaint.
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius) { m_cornerRadius = radius; }
    double arrowHeight() const { return m_arrowHeight; }
    void setArrowHeight(double height) { m_arrowHeight = height; }
    double arrowWidth() const { return m_arrowWidth; }
    void setArrowWidth(double width) { m_arrowWidth = width; }

    // Drawn with a shadow around a translucent window; without, the caller
    // masks the window to bodyMask().
    bool drawsShadow() const { return m_drawsShadow; }
    void setDrawsShadow(bool draws);

    // The body's outline inside `rect` (the bounds inset by 1.5): its edges
    // lie arrowHeight inside `rect` on every side, the arrow's tip on the
    // edge of `rect`. In view coordinates (y grows downwards).
    QPainterPath popoverPath(const QRectF &rect, bool showsArrow) const;
    QPainterPath bodyPath() const;
    QRegion bodyMask() const;
    // The top and bottom bands, before clipping to the body.
    QRectF topBandRect() const;
    QRectF bottomBandRect() const;

    void draw(QPainter &painter) const;

Q_SIGNALS:
    // The body's outline changed; a masked window must be cut again.
    void shapeChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void drawBand(QPainter &painter, const QRectF &band) const;
    const QImage &shadowImage() const;
    void shapeDidChange();

    bool m_showsArrow = false;
    ArrowEdge m_arrowEdge = ArrowEdge::Top;
    std::optional<double> m_arrowX;
    bool m_showsTopContentBorder = true;
    bool m_showsBottomContentBorder = true;
    double m_cornerRadius = 5.0;
    double m_arrowHeight = 8.0;
    double m_arrowWidth = 22.0;
    bool m_drawsShadow = true;
    mutable QImage m_shadowCache;
    mutable QPainterPath m_shadowCachePath;
};
