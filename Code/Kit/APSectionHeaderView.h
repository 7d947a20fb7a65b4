#pragma once

#include <QWidget>

// The header band of a module: a faint top-to-bottom gradient 30 pixels high
// between two grey hairlines. Below the band the view stays transparent.
class APSectionHeaderView : public QWidget
{
    Q_OBJECT

public:
    static constexpr double bandHeight = 30;

    explicit APSectionHeaderView(QWidget *parent = nullptr);

    void drawBand(QPainter &painter, const QRectF &bounds) const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
