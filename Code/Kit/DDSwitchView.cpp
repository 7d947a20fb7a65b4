/*
 * Implements an image-drawn on/off switch whose drawn position m_position lags its state m_on
 * during a short slide. setOn carries every change: it updates m_on, starts or skips the
 * animation, refreshes assistive technology and, unless silent, saves the state, calls the block
 * and emits stateChanged, in that order. Clicks call toggleByUser; keys and assistive presses go
 * through performPress. Artwork is reloaded when the palette's darkness or the pixel ratio
 * changes, and DDSwitchGeometry turns its sizes into on and off frames that painting interpolates
 * with m_position.
 */
#include "DDSwitchView.h"

#include "MWPreferences.h"
#include "PLBundle.h"
#include "PLLogCategories.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSettings>
#include <QVariantAnimation>

namespace {
constexpr int kSlideMilliseconds = 100;
constexpr double kContainerCornerRadius = 10;
// Room around the switch's bounds for the handle's 3-point overhang and the
// focus ring.
constexpr int kMargin = 3;

// Renders an SVG at device-pixel size tagged with the ratio, so it stays sharp at its logical
// size; e.g. 54×24 at ratio 2 is read as 108×48 pixels.
QImage renderImage(const QString &name, double devicePixelRatio, QSizeF *size)
{
    const QString path = PLBundle::pathForResource(name, QStringLiteral("svg"));
    QImageReader reader(path);
    const QSize natural = reader.size();
    // A missing resource or unreadable size yields an empty size and a null image, which
    // loadImages replaces with fallbacks.
    if (path.isEmpty() || !natural.isValid()) {
        qCWarning(lcWindow).noquote() << QStringLiteral("The switch image %1 is missing").arg(name);
        *size = QSizeF();
        return {};
    }
    *size = QSizeF(natural);
    reader.setScaledSize((QSizeF(natural) * devicePixelRatio).toSize());
    QImage image = reader.read();
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

// Presents the switch to assistive technology as a checkable button whose checked state follows
// isOn and whose one action presses it.
class DDSwitchViewAccessible : public QAccessibleWidget
{
public:
    explicit DDSwitchViewAccessible(DDSwitchView *view)
        : QAccessibleWidget(view, QAccessible::Button)
    { }

    QString text(QAccessible::Text t) const override
    {
        auto *view = static_cast<DDSwitchView *>(widget());
        if (t == QAccessible::Name)
            return view->accessibleTitle();
        if (t == QAccessible::Description)
            return view->accessibleDescription().isEmpty() ? QStringLiteral("Switch View")
                                                           : view->accessibleDescription();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = static_cast<DDSwitchView *>(widget())->isOn();
        return s;
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction())
            static_cast<DDSwitchView *>(widget())->performPress();
    }

    QStringList keyBindingsForAction(const QString &) const override { return {QStringLiteral("Space")}; }
};

// Answers only for DDSwitchView widgets and returns null for every other object, leaving those to
// Qt's other factories.
QAccessibleInterface *switchAccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("DDSwitchView") && object && object->isWidgetType())
        return new DDSwitchViewAccessible(static_cast<DDSwitchView *>(object));
    return nullptr;
}

double lerp(double from, double to, double t)
{
    return from + (to - from) * t;
}

// Only the origin moves; a part's on and off frames share one size, so on's size is used.
QRectF between(const QRectF &off, const QRectF &on, double t)
{
    return QRectF(lerp(off.x(), on.x(), t), lerp(off.y(), on.y(), t), on.width(), on.height());
}
} // namespace

// With the fallback sizes (width 54, background 105×24, container 54×24, handle 28×28): the
// container sits at (0,4), the background spans x 0…105 on and −51…54 off, covering the container
// either way, and the handle's x runs from −3 off to 29 on.
DDSwitchGeometry DDSwitchGeometry::make(double width, QSizeF background, QSizeF container, QSizeF handle)
{
    DDSwitchGeometry g;
    g.containerFrame = QRectF(0, 4, container.width(), container.height());
    g.backgroundOnFrame = QRectF(0, 0, background.width(), background.height());
    g.backgroundOffFrame = QRectF(3 - width, 0, background.width(), background.height());
    g.handleOnFrame = QRectF(width - handle.width() + 3, -1, handle.width(), handle.height());
    g.handleOffFrame = QRectF(-3, -1, handle.width(), handle.height());
    return g;
}

DDSwitchView::DDSwitchView(QWidget *parent)
    : QWidget(parent)
{
    // The function-local static installs the factory once per process, on the first switch built.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(switchAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    loadImages();
    // A switch starts on.
    setOn(true, true, false);
}

DDSwitchView::~DDSwitchView() = default;

QString DDSwitchView::identifier() const
{
    return m_identifier.isEmpty() ? objectName() : m_identifier;
}

void DDSwitchView::setOn(bool on)
{
    setOn(on, true);
}

void DDSwitchView::setOn(bool on, bool silent)
{
    setOn(on, silent, true);
}

void DDSwitchView::setOn(bool on, bool silent, bool animated)
{
    m_on = on;
    const double target = on ? 1 : 0;
    // Stopping the running slide keeps two animations from writing m_position at once; the new one
    // starts where the handle stands, so toggling mid-slide reverses smoothly.
    if (m_animation)
        m_animation->stop();
    // A hidden switch is not drawn, so it has nothing to slide.
    if (animated && isVisible() && m_position != target) {
        auto *animation = new QVariantAnimation(this);
        animation->setDuration(kSlideMilliseconds);
        animation->setStartValue(m_position);
        animation->setEndValue(target);
        connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_position = value.toDouble();
            update();
        });
        m_animation = animation;
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        m_position = target;
        update();
    }
    // Runs for silent changes too, so the accessible name and checked state always match the
    // switch.
    updateAccessibility();

    // Reported at once: the slide is only what the eye sees, and whoever
    // listens must not act on a state that is 0.1 s old.
    if (silent)
        return;
    // Saved before the block and the signal, so a listener reading the settings file already finds
    // the new value.
    if (m_persistValue)
        saveStateToDefaults();
    if (m_stateDidChangeBlock)
        m_stateDidChangeBlock(this, on);
    Q_EMIT stateChanged(on);
}

// The stored value is loaded before the flag is set; loading is silent, so it never writes back
// what it just read.
void DDSwitchView::setPersistValue(bool persistValue)
{
    if (persistValue)
        loadFromDefaults();
    m_persistValue = persistValue;
}

void DDSwitchView::loadFromDefaults()
{
    const QString key = QStringLiteral("Switch_") + identifier();
    QSettings settings(m_settingsPath.isEmpty() ? MWPreferences::defaultSettingsPath() : m_settingsPath,
        QSettings::IniFormat);
    if (!settings.contains(key))
        return;
    // Trimmed and lower-cased, so "True", " 1 " and "true" all mean on; any other stored text
    // means off.
    const QString stored = settings.value(key).toString().trimmed().toLower();
    setOn(stored == QLatin1String("true") || stored == QLatin1String("1"), true, false);
}

void DDSwitchView::saveStateToDefaults()
{
    const QString path = m_settingsPath.isEmpty() ? MWPreferences::defaultSettingsPath() : m_settingsPath;
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(QStringLiteral("Switch_") + identifier(), m_on);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qCCritical(lcSettings).noquote() << QStringLiteral("Could not save the settings to %1").arg(path);
}

// Reloads only when the artwork no longer fits: the darkness changed, the handle image is missing,
// or the pixel ratio moved; otherwise it only repaints.
void DDSwitchView::reapplyLayer()
{
    if (m_imagesDark != isDarkBackground() || m_handleImage.isNull()
        || !qFuzzyCompare(m_handleImage.devicePixelRatio(), devicePixelRatioF()))
        loadImages();
    update();
}

void DDSwitchView::loadImages()
{
    m_imagesDark = isDarkBackground();
    const QString suffix = m_imagesDark ? QStringLiteral("-dark") : QString();
    const double ratio = devicePixelRatioF();
    m_containerImage = renderImage(QStringLiteral("switchview-container") + suffix, ratio, &m_containerSize);
    m_backgroundImage
        = renderImage(QStringLiteral("switchview-background") + suffix, ratio, &m_backgroundSize);
    m_handleImage = renderImage(QStringLiteral("switchview-handle") + suffix, ratio, &m_handleSize);
    // Without artwork the switch still has a size and a place to click.
    if (m_containerSize.isEmpty())
        m_containerSize = QSizeF(54, 24);
    // The fallback background is just wide enough to cover the container on and off; e.g. a
    // 54-point container gives 2×54−3 = 105.
    if (m_backgroundSize.isEmpty())
        m_backgroundSize = QSizeF(2 * m_containerSize.width() - 3, m_containerSize.height());
    if (m_handleSize.isEmpty())
        m_handleSize = QSizeF(m_containerSize.height() + 4, m_containerSize.height() + 4);
    rebuildGeometry();
}

void DDSwitchView::rebuildGeometry()
{
    const QSizeF oldHint = sizeHint();
    m_geometry
        = DDSwitchGeometry::make(m_containerSize.width(), m_backgroundSize, m_containerSize, m_handleSize);
    if (sizeHint() != oldHint)
        updateGeometry();
}

QRectF DDSwitchView::switchBounds() const
{
    // The frame's 4 points below the container leave room for the handle's shadow.
    const QSizeF size(m_containerSize.width(), m_containerSize.height() + 4);
    // Centred vertically but never nearer the top than the margin; e.g. a 28-point switch starts
    // at 6 in a 40-point widget and at 3 in a 34-point one.
    const double top = std::max<double>(kMargin, (height() - size.height()) / 2);
    return QRectF(QPointF(kMargin, top), size);
}

QSize DDSwitchView::sizeHint() const
{
    // The margin on every side plus the 4 points below the container; e.g. 54×24 artwork asks for
    // 60×34.
    return QSize(int(m_containerSize.width()) + 2 * kMargin, int(m_containerSize.height()) + 4 + 2 * kMargin);
}

QRectF DDSwitchView::toWidget(const QRectF &frame) const
{
    const QRectF bounds = switchBounds();
    // Flips y around the bounds' bottom; e.g. with bounds (3,3,54,28), the container frame
    // (0,4,54,24) lands at widget (3,3,54,24).
    return QRectF(bounds.left() + frame.x(), bounds.bottom() - frame.y() - frame.height(), frame.width(),
        frame.height());
}

QRectF DDSwitchView::backgroundFrame() const
{
    return between(m_geometry.backgroundOffFrame, m_geometry.backgroundOnFrame, m_position);
}

QRectF DDSwitchView::handleFrame() const
{
    return between(m_geometry.handleOffFrame, m_geometry.handleOnFrame, m_position);
}

bool DDSwitchView::isAnimating() const
{
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

QString DDSwitchView::accessibleTitle() const
{
    return QStringLiteral("Switch View: %1").arg(m_on ? QStringLiteral("On") : QStringLiteral("Off"));
}

void DDSwitchView::performPress()
{
    if (isEnabled())
        toggleByUser();
}

void DDSwitchView::toggleByUser()
{
    setOn(!m_on, false, true);
}

// Does nothing unless an assistive client is active; otherwise it reports both a checked change
// and a name change, since the name spells out On or Off.
void DDSwitchView::updateAccessibility()
{
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent stateEvent(this, changed);
    QAccessible::updateAccessibility(&stateEvent);
    QAccessibleEvent nameEvent(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameEvent);
}

bool DDSwitchView::isDarkBackground() const
{
    return palette().color(QPalette::Window).lightness() < 128;
}

void DDSwitchView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (isEnabled()) {
        paintParts(painter);
        return;
    }
    // Half opacity for the switch as a whole, not for each overlapping part.
    const double ratio = devicePixelRatioF();
    QImage layer((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        paintParts(layerPainter);
    }
    painter.setOpacity(0.5);
    painter.drawImage(QPointF(0, 0), layer);
}

void DDSwitchView::paintParts(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    const QRectF container = toWidget(m_geometry.containerFrame);
    QPainterPath clip;
    clip.addRoundedRect(container, kContainerCornerRadius, kContainerCornerRadius);
    painter.save();
    painter.setClipPath(clip);
    // The background lives inside the container, so its frame is relative to it.
    QRectF background = backgroundFrame();
    // Adds the container's origin in switch coordinates, e.g. (0,4), so the background lines up
    // with the container.
    background.translate(m_geometry.containerFrame.topLeft());
    // Without artwork the container is filled by state, Highlight on and Mid off; this follows
    // m_on, so the colour flips at once while the handle still slides.
    if (!m_backgroundImage.isNull())
        painter.drawImage(toWidget(background), m_backgroundImage);
    else
        painter.fillRect(
            container, m_on ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid));
    painter.restore();

    if (!m_containerImage.isNull())
        painter.drawImage(container, m_containerImage);

    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        const double radius = kContainerCornerRadius + 2;
        painter.drawRoundedRect(container.adjusted(-2, -2, 2, 2), radius, radius);
    }

    const QRectF handle = toWidget(handleFrame());
    if (!m_handleImage.isNull()) {
        painter.drawImage(handle, m_handleImage);
    } else {
        painter.setPen(palette().color(QPalette::Mid));
        painter.setBrush(palette().color(QPalette::Button));
        // The fallback handle is a circle inset in the handle frame, e.g. 20×20 out of 28×28, with
        // more room left below it than above.
        painter.drawEllipse(handle.adjusted(4, 1, -4, -7));
    }
}

void DDSwitchView::mousePressEvent(QMouseEvent *event)
{
    // Nothing moves on the press; the release decides.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void DDSwitchView::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    event->accept();
    // A toggle needs a left press and a left release inside the widget while enabled, so dragging
    // off before releasing cancels it.
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
        && isEnabled())
        toggleByUser();
}

void DDSwitchView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held key toggles only once; its repeats are still accepted, so they do not reach the
        // parent.
        if (!event->isAutoRepeat())
            performPress();
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void DDSwitchView::changeEvent(QEvent *event)
{
    // A palette change may switch between light and dark artwork; an enable change repaints
    // because a disabled switch is drawn at half opacity.
    if (event->type() == QEvent::PaletteChange)
        reapplyLayer();
    else if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

void DDSwitchView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!qFuzzyCompare(m_handleImage.devicePixelRatio(), devicePixelRatioF()))
        loadImages();
}

void DDSwitchView::hideEvent(QHideEvent *event)
{
    // Nothing is drawn while hidden: land the handle where it belongs.
    if (m_animation)
        m_animation->stop();
    m_position = m_on ? 1 : 0;
    QWidget::hideEvent(event);
}

#include "moc_DDSwitchView.cpp"
