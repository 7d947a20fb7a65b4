#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QSize>
#include <QString>
#include <optional>

class QPropertyAnimation;
class QTextDocument;
class QWidget;

// The space a text takes in a font when wrapped to `width`, padding added
// to both sides of the used size and rounded.
QSize mw_sizeWithWidth(const QString &text, double width, const QFont &font, double padding);

// The given width and the used height of rich text wrapped to it, padding
// added, not rounded. A font, when given, applies to the whole text.
QSizeF mwn_sizeWithWidth(
    const QTextDocument &text, float width, const std::optional<QFont> &font, double padding);

// Hue in degrees (0…360), saturation and brightness in percent (0…100).
QColor mw_colorWithEasyHue(double hue, double saturation, double brightness, double alpha = 1);

// The path with its last subpath closed when it ends in a line or curve; a
// path of moves only stays as it is. An empty path gives none.
std::optional<QPainterPath> mw_closedPath(const QPainterPath &path);

// Resizes a window so that its content gets `size`, keeping the window's top
// edge and its horizontal centre. Animated, the returned animation runs and
// deletes itself; otherwise nothing is returned.
QPropertyAnimation *mw_setContentSize(QWidget *window, const QSize &size, bool animated);
// The window geometry that mw_setContentSize moves to.
QRect mw_contentGeometry(const QRect &current, const QSize &size);

// A caption as it reads, without the "&" that marks its access key ("&&"
// is a plain "&").
QString mw_withoutAccessKey(const QString &text);
