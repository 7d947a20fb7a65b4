/*
 * Adds drawing colours to the computed panel text. Red text is red in both appearances; other text
 * is black in light mode and white in dark mode.
 */
#include "APMenuBarTitle.h"

QColor APMenuBarTitle::redColor()
{
    return QColor::fromRgbF(0.92f, 0.15f, 0.14f);
}

APMenuBarTitle APMenuBarTitle::fromInputs(const APMenuBarTitleInputs &in)
{
    const APMenuBarTitleText shown = APMenuBarTitleText::fromInputs(in);
    APMenuBarTitle title;
    // When the text is hidden, both colours stay unset.
    if (!in.showTimeInMenuBar || !in.hasBatteryInstalled)
        return title;
    title.text = shown.text;
    title.isRed = shown.isRed;
    title.color = title.isRed ? redColor() : QColor(Qt::black);
    title.darkColor = title.isRed ? redColor() : QColor(Qt::white);
    return title;
}
