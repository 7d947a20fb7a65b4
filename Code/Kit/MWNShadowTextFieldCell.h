#pragma once

#include <QLabel>

// A label whose text carries a crisp white shadow one pixel below it, the
// engraved look of the notification windows.
class MWNShadowTextFieldCell : public QLabel
{
    Q_OBJECT

public:
    explicit MWNShadowTextFieldCell(QWidget *parent = nullptr);
    explicit MWNShadowTextFieldCell(const QString &text, QWidget *parent = nullptr);

    static QColor shadowColor() { return Qt::white; }
    static QPoint shadowOffset() { return {0, 1}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};
