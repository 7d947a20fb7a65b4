#pragma once

class QPalette;
class QWidget;

// Dark or light colours for a window whose desktop prefers a scheme that
// the widget style does not follow by itself (Qt's own styles draw light
// unless told otherwise). Where the application's palette already matches,
// the window keeps it.
void mw_applyAppearancePalette(QWidget *window, bool dark);
QPalette mw_darkPalette();
