#pragma once

#include "APMenuBarTitleText.h"

#include <QColor>
#include <QString>
#include <optional>

// The panel text with the colours it is drawn in.
struct APMenuBarTitle
{
    QString text;
    bool isRed = false;
    // No colours when the text is empty: the status item keeps what it has.
    std::optional<QColor> color;
    std::optional<QColor> darkColor;

    static APMenuBarTitle fromInputs(const APMenuBarTitleInputs &inputs);
    static QColor redColor();
};
