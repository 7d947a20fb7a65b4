/*
 * Stateless helpers that measure wrapped plain or rich text, build an HSV colour from degrees and
 * percentages, close a painter path and strip access-key ampersands. They also resize a window
 * around new content, at once or animated, and mw_setContentSize takes its target rectangle from
 * mw_contentGeometry.
 */
#include "MWWidgetHelpers.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPropertyAnimation>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>
#include <cfloat>
#include <cmath>

QSize mw_sizeWithWidth(const QString &text, double width, const QFont &font, double padding)
{
    const QFontMetricsF metrics(font);
    // FLT_MAX as the height leaves the width as the only limit, so the height is whatever the
    // wrapped lines need.
    const QRectF used = metrics.boundingRect(QRectF(0, 0, width, FLT_MAX), Qt::TextWordWrap, text);
    return QSize(int(std::round(used.width() + padding)), int(std::round(used.height() + padding)));
}

QSizeF mwn_sizeWithWidth(
    const QTextDocument &text, float width, const std::optional<QFont> &font, double padding)
{
    // Works on a clone, so the caller's document keeps its margin, fonts and text width.
    std::unique_ptr<QTextDocument> copy(text.clone());
    copy->setDocumentMargin(0);
    if (font) {
        QTextCursor all(copy.get());
        all.select(QTextCursor::Document);
        QTextCharFormat format;
        format.setFont(*font);
        all.mergeCharFormat(format);
        copy->setDefaultFont(*font);
    }
    copy->setTextWidth(width);
    return QSizeF(width, copy->documentLayout()->documentSize().height() + padding);
}

QColor mw_colorWithEasyHue(double hue, double saturation, double brightness, double alpha)
{
    return QColor::fromHsvF(float(std::clamp(hue / 360.0, 0.0, 1.0)),
        float(std::clamp(saturation / 100.0, 0.0, 1.0)), float(std::clamp(brightness / 100.0, 0.0, 1.0)),
        float(std::clamp(alpha, 0.0, 1.0)));
}

std::optional<QPainterPath> mw_closedPath(const QPainterPath &path)
{
    if (path.elementCount() == 0)
        return std::nullopt;
    QPainterPath closed = path;
    const QPainterPath::Element last = path.elementAt(path.elementCount() - 1);
    if (!last.isMoveTo())
        closed.closeSubpath();
    return closed;
}

QRect mw_contentGeometry(const QRect &current, const QSize &size)
{
    const int dw = size.width() - current.width();
    const int dh = size.height() - current.height();
    // Screen y grows downwards, so the top edge stays where it is by itself.
    return QRect(current.x() - dw / 2, current.y(), current.width() + dw, current.height() + dh);
}

QPropertyAnimation *mw_setContentSize(QWidget *window, const QSize &size, bool animated)
{
    if (!window)
        return nullptr;
    const QRect target = mw_contentGeometry(window->geometry(), size);
    if (!animated) {
        window->setGeometry(target);
        return nullptr;
    }
    // Parented to the window so it goes with it; DeleteWhenStopped frees it after its 200 ms run,
    // so callers must not keep the pointer past that.
    auto *animation = new QPropertyAnimation(window, "geometry", window);
    animation->setDuration(200);
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

QString mw_withoutAccessKey(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            // A lone "&", including one at the end, is dropped; for "&&" the index skips the first
            // and the second is appended.
            if (i + 1 >= text.size() || text.at(i + 1) != QLatin1Char('&'))
                continue;
            ++i;
        }
        plain += text.at(i);
    }
    return plain;
}
