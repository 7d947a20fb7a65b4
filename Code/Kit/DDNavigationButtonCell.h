#pragma once

#include "MWButtonCell.h"

// A cell for back and forward buttons: the title gets an embossed shadow
// and sits 1 point higher and 3 points towards the direction it leads,
// right for the button with tag 1 (forward), left for any other.
class DDNavigationButtonCell : public MWButtonCell
{
public:
    QRectF drawTitle(
        QPainter &painter, const QString &title, const QRectF &frame, const MWButton &button) const override;
};
