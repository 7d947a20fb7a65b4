/*
 * Draws the stacked bar graph from its data source and tells its delegate which bar and segment
 * the pointer or keyboard is on. reloadAnimated asks for counts, values and durations, works out
 * one shared scale, lays the bars out through MWStackedBarGeometry and commits each MWStackedBar.
 * Painting reads the bars' segment tops, scaled by one QVariantAnimation whose value is the
 * elapsed seconds of the growth. While the widget is hidden, m_laidOut and m_growthPending carry
 * layout and growth over to showEvent. Values and colours from the data source are cached per bar
 * until the next reload.
 */
#include "MWStackedBarGraph.h"

#include "MWControlStyle.h"
#include "MWStackedBarGeometry.h"
#include "MWStackedBarGraphAccessible.h"
#include "MWStackedBarGraphDataSource.h"
#include "MWStackedBarGraphDelegate.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>
#include <QVariantAnimation>
#include <algorithm>

namespace {
constexpr double kLabelFontPixels = 12;
} // namespace

MWStackedBarGraph::MWStackedBarGraph(QWidget *parent)
    : QWidget(parent)
    , m_growth(std::make_unique<QVariantAnimation>())
{
    MWStackedBarGraphAccessible::installFactory();
    // Mouse tracking delivers moves without a pressed button, so hovering alone reports bars to
    // the delegate.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_growth->setStartValue(0.0);
    // The animation runs linearly through elapsed seconds; each bar applies its own easing and
    // duration in growthAt.
    m_growth->setEasingCurve(QEasingCurve::Linear);
    // Each animation step repaints, and paintEvent reads the new elapsed time.
    connect(m_growth.get(), &QVariantAnimation::valueChanged, this, [this] { update(); });
}

MWStackedBarGraph::~MWStackedBarGraph() = default;

void MWStackedBarGraph::setAnimated(bool animated)
{
    m_animated = animated;
    // Only existing bars change here; bars made by the next reload take m_animated in layOutBars.
    for (MWStackedBar &bar : m_bars)
        bar.setAnimated(animated);
}

void MWStackedBarGraph::setAnimationDuration(double seconds)
{
    m_animationDuration = seconds;
    for (MWStackedBar &bar : m_bars)
        bar.setAnimationDuration(seconds);
}

void MWStackedBarGraph::setBarMargin(double margin)
{
    m_barMargin = margin;
    layOutIfVisible();
}

void MWStackedBarGraph::setShowsLabels(bool showsLabels)
{
    m_showsLabels = showsLabels;
    // Label room changes the bars' height, so bars and labels are laid out again and the bars
    // committed without growth. When hidden, the work waits for showEvent.
    m_labelBars.clear();
    m_labels.clear();
    if (m_showsLabels)
        layOutLabels();
    if (isVisible()) {
        positionBars();
        positionLabels();
        drawBars(false);
        update();
    } else {
        m_laidOut = false;
    }
}

void MWStackedBarGraph::setBarForegroundColors(const QList<QColor> &colors)
{
    m_barForegroundColors = colors;
    // On the next reload, data-source colours that cover every segment of a bar override these for
    // that bar.
    for (MWStackedBar &bar : m_bars)
        bar.setForegroundColors(colors);
    update();
}

void MWStackedBarGraph::setBarBackgroundColor(const QColor &color)
{
    m_barBackgroundColor = color;
    for (MWStackedBar &bar : m_bars)
        bar.setBackgroundColor(color);
    update();
}

void MWStackedBarGraph::reloadAnimated(bool animated)
{
    // Bars must exist before the scale is worked out from their values. They are positioned
    // (scale, then frame) before drawBars commits them, so the first tops already use the new
    // scale.
    resetBars();
    m_labelBars.clear();
    m_labels.clear();
    layOutBars();
    calculateScale();
    if (m_showsLabels)
        layOutLabels();
    // When hidden, the cleared flag makes showEvent position the new bars. Until then they commit
    // against an empty frame and the default scale, and setFrame rescales them later.
    m_laidOut = false;
    layOutIfVisible();
    drawBars(animated);
    // Any running growth is dropped; the new one starts now if visible, otherwise on the next
    // show.
    m_growth->stop();
    m_growthPending = animated && !m_bars.isEmpty();
    startGrowthIfVisible();
    announceBarsChanged();
    // The keyboard stays on the same place in the new bars, and their
    // details show at once.
    if (m_keyboardBar) {
        const std::optional<int> bar = m_keyboardBar;
        m_keyboardBar.reset();
        // Example: with the keyboard on bar 9, a reload to 6 bars moves it to bar 5.
        if (hasFocus() && !m_bars.isEmpty())
            setKeyboardBar(std::clamp(*bar, 0, int(m_bars.size()) - 1));
    }
    update();
}

const MWStackedBar *MWStackedBarGraph::barAtIndex(int index) const
{
    return index >= 0 && index < m_bars.size() ? &m_bars.at(index) : nullptr;
}

QRectF MWStackedBarGraph::rectForBarAtIndex(int index) const
{
    if (index < 0 || index >= m_bars.size())
        return QRectF();
    if (!m_laidOut)
        return QRectF(0, 0, 0, 0);
    return m_bars.at(index).frame();
}

QHash<int, QString> MWStackedBarGraph::visibleLabels() const
{
    QHash<int, QString> shown;
    for (const Label &label : m_labels)
        shown.insert(label.bar, label.text);
    return shown;
}

QString MWStackedBarGraph::accessibleTitleForBar(int index) const
{
    if (!m_dataSource || index < 0 || index >= m_bars.size())
        return QString();
    // The data source takes a non-const graph, hence the cast; a missing title reads as empty.
    return m_dataSource->titleForBarAtIndex(const_cast<MWStackedBarGraph *>(this), index).value_or(QString());
}

QString MWStackedBarGraph::accessibleDescriptionForBar(int index) const
{
    if (!m_dataSource || index < 0 || index >= m_bars.size())
        return QString();
    return m_dataSource->accessibleDescriptionForBarAtIndex(const_cast<MWStackedBarGraph *>(this), index);
}

QSize MWStackedBarGraph::sizeHint() const
{
    return QSize(560, 220);
}

QSize MWStackedBarGraph::minimumSizeHint() const
{
    return QSize(200, 80);
}

void MWStackedBarGraph::resetBars()
{
    m_valueCache.clear();
    m_foregroundColorCache.clear();
    m_backgroundColorCache.clear();
    m_bars.clear();
}

void MWStackedBarGraph::layOutBars()
{
    // A negative count is taken as no bars. Without a data source there are no bars, so
    // calculateScale and drawBars never reach it.
    const int count = m_dataSource ? std::max(0, m_dataSource->numberOfBarsInBarGraph(this)) : 0;
    m_bars.reserve(count);
    for (int i = 0; i < count; ++i) {
        MWStackedBar bar;
        bar.setAnimated(m_animated);
        bar.setAnimationDuration(
            m_dataSource->animationDurationForBarAtIndex(this, i).value_or(m_animationDuration));
        if (!m_barForegroundColors.isEmpty())
            bar.setForegroundColors(m_barForegroundColors);
        if (m_barBackgroundColor.isValid())
            bar.setBackgroundColor(m_barBackgroundColor);
        m_bars << bar;
    }
}

void MWStackedBarGraph::calculateScale()
{
    QList<double> totals;
    totals.reserve(m_bars.size());
    for (int i = 0; i < m_bars.size(); ++i) {
        const QList<double> values = m_dataSource->valuesForBarAtIndex(this, i);
        // Cached so drawBars uses the same values rather than asking again.
        m_valueCache.insert(i, values);
        totals << MWStackedBarGeometry::barTotal(values);
    }
    // Example: totals 3 and 8 with padding 0.25 give a scale of 10, unless m_minimumScaleTop is
    // higher.
    m_maxValue = std::max(MWStackedBarGeometry::scaleTop(totals, m_maxValuePadding), m_minimumScaleTop);
}

void MWStackedBarGraph::setScaleMarks(const QList<ScaleMark> &marks)
{
    m_scaleMarks = marks;
    update();
}

void MWStackedBarGraph::positionBars()
{
    const QList<QRectF> rects
        = MWStackedBarGeometry::barRects(QRectF(rect()), m_barMargin, int(m_bars.size()), m_showsLabels);
    for (int i = 0; i < m_bars.size(); ++i) {
        // The scale is set before the frame because setFrame recomputes a committed bar's tops at
        // once and would otherwise use the old scale.
        m_bars[i].setMaxValue(m_maxValue);
        m_bars[i].setFrame(rects.at(i));
    }
    m_laidOut = true;
}

void MWStackedBarGraph::layOutLabels()
{
    if (!m_dataSource)
        return;
    // Only indices are chosen here; titles and their sizes come in positionLabels, which runs
    // again on every resize or font change.
    m_labelBars = MWStackedBarGeometry::labelledBars(int(m_bars.size()));
}

void MWStackedBarGraph::positionLabels()
{
    m_labels.clear();
    if (!m_showsLabels || !m_dataSource)
        return;
    const QFontMetricsF metrics(labelFont());
    QList<int> bars;
    QList<QString> titles;
    QList<QSizeF> sizes;
    for (int bar : std::as_const(m_labelBars)) {
        const std::optional<QString> title = m_dataSource->titleForBarAtIndex(this, bar);
        // A bar without a title takes no label and no room, and cannot hide a neighbour's title.
        if (!title)
            continue;
        bars << bar;
        titles << *title;
        // Rounded up so the frame holds the whole text and overlap checks use the box that is
        // drawn.
        sizes << QSizeF(std::ceil(metrics.horizontalAdvance(*title)), std::ceil(metrics.height()));
    }
    QList<QRectF> frames;
    for (const MWStackedBar &bar : std::as_const(m_bars))
        frames << bar.frame();
    const QList<MWStackedBarGeometry::LabelPlacement> placements
        = MWStackedBarGeometry::placeLabels(bars, sizes, frames, QSizeF(size()));
    for (int k = 0; k < placements.size(); ++k) {
        const MWStackedBarGeometry::LabelPlacement &placement = placements.at(k);
        if (placement.shown)
            m_labels << Label {placement.bar, titles.at(bars.indexOf(placement.bar)), placement.frame,
                placement.leftAligned};
    }
}

void MWStackedBarGraph::drawBars(bool animated)
{
    for (int i = 0; i < m_bars.size(); ++i) {
        MWStackedBar &bar = m_bars[i];
        bar.begin();
        if (const std::optional<QColor> background = m_dataSource->backgroundColorForBarAtIndex(this, i)) {
            m_backgroundColorCache.insert(i, *background);
            bar.setBackgroundColor(*background);
        }
        auto values = m_valueCache.constFind(i);
        if (values == m_valueCache.constEnd())
            values = m_valueCache.insert(i, m_dataSource->valuesForBarAtIndex(this, i));
        bar.setValues(*values, animated);
        auto colors = m_foregroundColorCache.constFind(i);
        if (colors == m_foregroundColorCache.constEnd()) {
            QList<QColor> asked;
            // Colours are asked for segment by segment, stopping at the first missing one. Only a
            // full set is cached and applied; otherwise the bar keeps the graph's or its default
            // colours.
            for (int item = 0; item < values->size(); ++item) {
                const std::optional<QColor> color = m_dataSource->foregroundColorForBarAtIndex(this, i, item);
                if (!color)
                    break;
                asked << *color;
            }
            if (asked.size() == values->size())
                colors = m_foregroundColorCache.insert(i, asked);
        }
        if (colors != m_foregroundColorCache.constEnd())
            bar.setForegroundColors(*colors);
        // Computes the tops and marks the bar as growing when animated.
        bar.commitAnimated(animated);
    }
}

void MWStackedBarGraph::layOutIfVisible()
{
    if (!isVisible()) {
        m_laidOut = false;
        return;
    }
    positionBars();
    positionLabels();
    update();
}

void MWStackedBarGraph::startGrowthIfVisible()
{
    if (!m_growthPending || !isVisible())
        return;
    m_growthPending = false;
    double longest = 0;
    for (const MWStackedBar &bar : std::as_const(m_bars))
        longest = std::max(longest, bar.animationDuration());
    // With no positive duration nothing runs; growthElapsed then reports infinity, so every bar is
    // drawn full.
    if (longest <= 0)
        return;
    m_growth->setEndValue(longest);
    m_growth->setDuration(int(std::ceil(longest * 1000.0)));
    m_growth->start();
}

double MWStackedBarGraph::growthElapsed() const
{
    // A growth still waiting to be shown holds growing bars at zero height.
    if (m_growthPending)
        return 0;
    // Stopped or finished: infinity makes growthProgress return 1, the full height.
    if (m_growth->state() != QAbstractAnimation::Running)
        return std::numeric_limits<double>::infinity();
    return m_growth->currentValue().toDouble();
}

QFont MWStackedBarGraph::labelFont() const
{
    QFont font = this->font();
    font.setBold(true);
    font.setPixelSize(int(kLabelFontPixels));
    return font;
}

void MWStackedBarGraph::paintEvent(QPaintEvent *)
{
    if (!m_laidOut)
        return;
    QPainter painter(this);
    const double elapsed = growthElapsed();
    for (const MWStackedBar &bar : std::as_const(m_bars)) {
        const QRectF frame = bar.frame();
        if (frame.isEmpty())
            continue;
        painter.save();
        // Clipping to the bar's shape also rounds the corners of the segments drawn inside it.
        if (bar.cornerRadius() > 0) {
            QPainterPath clip;
            clip.addRoundedRect(frame, bar.cornerRadius(), bar.cornerRadius());
            painter.setClipPath(clip);
        } else {
            painter.setClipRect(frame);
        }
        painter.fillRect(frame, bar.backgroundColor());
        const double growth = bar.growthAt(elapsed);
        const QList<double> tops = bar.segmentTops();
        // Each segment is drawn from the bar's bottom to its own top, later
        // (taller) ones first, so every segment shows above the one before.
        for (int i = int(tops.size()) - 1; i >= 0; --i) {
            // Example: tops 25 and 75 at growth 0.5 fill 37.5 in colour 1, then 12.5 in colour 0
            // over its lower part.
            const double top = tops.at(i) * growth;
            if (top <= 0)
                continue;
            painter.fillRect(
                QRectF(frame.left(), frame.bottom() - top, frame.width(), top), bar.foregroundColor(i));
        }
        painter.restore();
    }
    // Scale marks and the focus ring go over the bars, and labels go last.
    drawScaleMarks(painter);
    drawKeyboardRing(painter);
    if (m_labels.isEmpty())
        return;
    painter.setFont(labelFont());
    painter.setPen(palette().color(QPalette::WindowText));
    for (const Label &label : std::as_const(m_labels)) {
        QTextOption option((label.leftAligned ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
        option.setWrapMode(QTextOption::NoWrap);
        painter.drawText(label.frame, label.text, option);
    }
}

void MWStackedBarGraph::drawScaleMarks(QPainter &painter) const
{
    if (m_scaleMarks.isEmpty() || m_bars.isEmpty() || m_maxValue <= 0)
        return;
    const QRectF first = m_bars.constFirst().frame();
    const QRectF last = m_bars.constLast().frame();
    if (first.isEmpty())
        return;
    // Light: a hairline of the text colour, faint enough that the bars
    // stay what the eye reads, and its text in the smallest legible size.
    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.22f);
    QFont font = labelFont();
    font.setBold(false);
    // With the 12-pixel label font this gives 10 pixels, never below 9.
    font.setPixelSize(std::max(9, font.pixelSize() > 0 ? font.pixelSize() - 2 : 10));
    painter.save();
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    for (const ScaleMark &mark : m_scaleMarks) {
        if (mark.value <= 0 || mark.value > m_maxValue)
            continue;
        // Example: a bar 200 high with its bottom at y 200, scale 10 and mark 5 give y 100.5. The
        // half point centres the 1-point line on a pixel row.
        const double y = std::round(first.bottom() - mark.value / m_maxValue * first.height()) + 0.5;
        painter.setPen(QPen(line, 1, Qt::DashLine));
        painter.drawLine(QPointF(first.left(), y), QPointF(last.right(), y));
        painter.setPen(palette().color(QPalette::PlaceholderText));
        // The text sits just above its line and is kept from leaving the top edge.
        const double textTop = std::max(0.0, y - metrics.height() - 1);
        painter.drawText(
            QRectF(first.left() + 2, textTop, metrics.horizontalAdvance(mark.text) + 2, metrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter, mark.text);
    }
    painter.restore();
}

void MWStackedBarGraph::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOutIfVisible();
}

void MWStackedBarGraph::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_laidOut)
        layOutIfVisible();
    // A growth asked for while hidden starts only now, so it is seen from its beginning.
    startGrowthIfVisible();
}

void MWStackedBarGraph::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A growth nobody sees is over: shown again, the bars stand at full height.
    m_growth->stop();
}

void MWStackedBarGraph::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    reportHoverAt(event->position());
}

void MWStackedBarGraph::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // The pointer gone, the keyboard's bar is the one described again.
    reportHover(hasFocus() ? m_keyboardBar : std::nullopt, std::nullopt);
}

bool MWStackedBarGraph::event(QEvent *event)
{
    // The window's Left and Right page through time; on the graph they move
    // between bars.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only unmodified keys (a keypad flag is allowed) on a graph with bars are claimed.
        // Accepting the override sends them to keyPressEvent instead of the window's shortcuts.
        if (!(key->modifiers() & ~Qt::KeypadModifier) && !m_bars.isEmpty()
            && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Home
                || key->key() == Qt::Key_End)) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void MWStackedBarGraph::keyPressEvent(QKeyEvent *event)
{
    const int count = int(m_bars.size());
    if (count == 0 || (event->modifiers() & ~Qt::KeypadModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        moveKeyboardBar(-1);
        break;
    case Qt::Key_Right:
        moveKeyboardBar(1);
        break;
    case Qt::Key_Home:
        setKeyboardBar(0);
        break;
    case Qt::Key_End:
        setKeyboardBar(count - 1);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void MWStackedBarGraph::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Activating the window keeps the earlier choice. A click hides the ring; Tab and other focus
    // reasons show it.
    if (event->reason() != Qt::ActiveWindowFocusReason)
        m_keyboardFocus = event->reason() != Qt::MouseFocusReason;
    if (m_bars.isEmpty()) {
        update();
        return;
    }
    // First the newest bar that holds anything: where the recent past is.
    int start = 0;
    for (int i = int(m_bars.size()) - 1; i >= 0; --i) {
        // A bar whose values were never cached reads as empty and counts as holding nothing.
        const QList<double> values = m_valueCache.value(i);
        if (std::any_of(values.cbegin(), values.cend(), [](double value) { return value > 0; })) {
            start = i;
            break;
        }
    }
    // A bar still remembered from an earlier focus wins over the start bar, unless a reload
    // cleared it.
    setKeyboardBar(m_keyboardBar.value_or(start));
}

void MWStackedBarGraph::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // A popup of the window's own takes the focus for a moment only.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) {
        update();
        return;
    }
    // The keyboard's bar was being reported; with the pointer away, the delegate hears that
    // nothing is hovered.
    if (m_keyboardBar && !underMouse())
        reportHover(std::nullopt, std::nullopt);
    update();
}

std::optional<int> MWStackedBarGraph::keyboardBar() const
{
    return hasFocus() ? m_keyboardBar : std::nullopt;
}

void MWStackedBarGraph::moveKeyboardBar(int step)
{
    const int count = int(m_bars.size());
    if (count == 0)
        return;
    // Without a bar yet, Left starts past the end and Right before the start: with 5 bars, Left
    // lands on 4 and Right on 0.
    const int from = m_keyboardBar ? *m_keyboardBar : (step < 0 ? count : -1);
    setKeyboardBar(std::clamp(from + step, 0, count - 1));
}

void MWStackedBarGraph::setKeyboardBar(std::optional<int> bar)
{
    m_keyboardBar = bar;
    update();
    if (!bar)
        return;
    // The delegate hears of the bar as if it were hovered, with no segment.
    reportHover(bar, std::nullopt);
    if (hasFocus())
        MWStackedBarGraphAccessible::announceFocusedBar(this, *bar);
}

void MWStackedBarGraph::drawKeyboardRing(QPainter &painter) const
{
    if (!hasFocus() || !m_keyboardFocus)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(MWControlStyle::accentColor(palette(), true), 2));
    painter.setBrush(Qt::NoBrush);
    const QRectF frame = m_keyboardBar ? rectForBarAtIndex(*m_keyboardBar) : QRectF();
    if (!frame.isEmpty()) {
        // Round the bar, clear of it by the gap between bars and inside the
        // graph, where a full bar reaches its edge.
        const double gap = std::clamp(m_barMargin / 2, 1.5, 3.0);
        const QRectF ring
            = frame.adjusted(-gap, -gap, gap, gap).intersected(QRectF(rect()).adjusted(1, 1, -1, -1));
        painter.drawRoundedRect(ring, 4, 4);
    } else {
        // Focus without a bar is shown round the whole graph.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
    }
    painter.restore();
}

void MWStackedBarGraph::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        layOutIfVisible();
}

void MWStackedBarGraph::reportHoverAt(const QPointF &point)
{
    if (!m_laidOut) {
        reportHover(std::nullopt, std::nullopt);
        return;
    }
    QList<QRectF> frames;
    frames.reserve(m_bars.size());
    for (const MWStackedBar &bar : std::as_const(m_bars))
        frames << bar.frame();
    const std::optional<int> bar = MWStackedBarGeometry::barIndexAt(frames, point, m_barMargin);
    if (!bar) {
        reportHover(std::nullopt, std::nullopt);
        return;
    }
    const QRectF frame = frames.at(*bar);
    // Flipped into bar coordinates: a point at y 150 over a bar whose bottom is at 200 is 50 up
    // from its bottom.
    const QPointF inBar(point.x() - frame.left(), frame.bottom() - point.y());
    reportHover(bar, m_bars.at(*bar).indexOfSegmentWithPoint(inBar));
}

void MWStackedBarGraph::reportHover(std::optional<int> bar, std::optional<int> segment)
{
    if (m_delegate)
        m_delegate->didHoverOverBarAtIndex(this, bar, segment);
}

void MWStackedBarGraph::announceBarsChanged()
{
    // Nothing is sent unless an assistive client is active; the reorder event tells it the bars
    // were replaced.
    if (!QAccessible::isActive())
        return;
    MWStackedBarGraphAccessible::forgetBars(this);
    QAccessibleEvent event(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

#include "moc_MWStackedBarGraph.cpp"
