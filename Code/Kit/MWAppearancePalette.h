#pragma once

#include <QPalette>

class QWidget;

// The palettes that Ampora's own windows use, so that they follow the
// desktop's light or dark scheme even where Qt's platform theme does not
// (plain window managers, Xvfb). Custom-drawn views decide their colours
// from the palette they inherit (mw_isDark), so setting one of these on a
// window repaints it in the other scheme.
QPalette mw_appearancePalette(bool dark);

// Whether the widget is shown on a dark palette.
bool mw_isDark(const QWidget *widget);
bool mw_isDark(const QPalette &palette);
