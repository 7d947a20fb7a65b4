/*
 * Builds a fixed dark palette and sets a single window's palette so that it shows the scheme asked
 * for. mw_applyAppearancePalette compares the request with the application palette's window
 * colour. When they agree, it gives the window an empty palette so it inherits again. Otherwise it
 * sets the dark palette or the style's standard palette.
 */
#include "MWAppearancePalette.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QWidget>

QPalette mw_darkPalette()
{
    QPalette p;
    const QColor text(0xee, 0xee, 0xee);
    const QColor disabledText(0x7d, 0x7d, 0x7d);
    p.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
    p.setColor(QPalette::AlternateBase, QColor(0x2d, 0x2d, 0x2d));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x8a, 0x8a, 0x8a));
    p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, QColor(0x4a, 0x4a, 0x4a));
    p.setColor(QPalette::Midlight, QColor(0x40, 0x40, 0x40));
    p.setColor(QPalette::Mid, QColor(0x2a, 0x2a, 0x2a));
    p.setColor(QPalette::Dark, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x78, 0xae, 0xed));
    p.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3a, 0x3a));
    p.setColor(QPalette::ToolTipText, text);
    // setColor without a group set every group above, so only these three text roles and Button
    // get separate disabled colours; all other roles look the same when disabled.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(0x35, 0x35, 0x35));
    return p;
}

void mw_applyAppearancePalette(QWidget *window, bool dark)
{
    if (!window)
        return;
    // Lightness runs 0 to 255: the dark palette's 0x30 window grey has lightness 48, under the 128
    // threshold, so it counts as dark.
    const bool applicationIsDark = QApplication::palette().color(QPalette::Window).lightness() < 128;
    if (dark == applicationIsDark) {
        // A default QPalette has no roles set, so every colour is resolved from what the window
        // would inherit.
        window->setPalette(QPalette());
        return;
    }
    window->setPalette(dark ? mw_darkPalette() : QApplication::style()->standardPalette());
}
