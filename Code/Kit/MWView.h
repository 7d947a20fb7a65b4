#pragma once

#include "MWShadow.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <optional>

class MWViewController;

// A view that paints a rounded background, an outline, a shadow under both
// and an image over its bounds. Events it leaves unhandled go to its
// controller first and only then on to its parent.
class MWView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double alphaValue READ alphaValue WRITE setAlphaValue)

public:
    explicit MWView(QWidget *parent = nullptr);
    ~MWView() override;

    MWViewController *viewController() const { return m_viewController; }
    void setViewController(MWViewController *controller);

    // An invalid colour is none: no fill.
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    QImage backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(const QImage &image);
    // An invalid colour is none: no outline. Changing the outline or the
    // corners does not repaint by itself; the caller repaints when done.
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color) { m_borderColor = color; }
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width) { m_borderWidth = width; }
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius) { m_cornerRadius = radius; }
    std::optional<MWShadow> shadow() const { return m_shadow; }
    void setShadow(const std::optional<MWShadow> &shadow);
    // The view's own opacity, applied to the fill and the image.
    double alphaValue() const { return m_alphaValue; }
    void setAlphaValue(double alpha);

    // Paints the background, border, shadow and image into the painter's
    // current device over `bounds`; paintEvent uses it, tests call it directly.
    void drawBackground(QPainter &painter, const QRectF &bounds) const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<MWViewController> m_viewController;
    QColor m_backgroundColor;
    QImage m_backgroundImage;
    QColor m_borderColor;
    double m_borderWidth = 0;
    double m_cornerRadius = 0;
    std::optional<MWShadow> m_shadow;
    double m_alphaValue = 1;
};
