#include "PLTrayIconItem.h"

#include "PLLogCategories.h"
#include "PLWindowSystem.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>
#include <algorithm>

namespace {
// The smallest of the images at least `size` large, else the largest.
QImage bestImage(const QList<QImage> &images, const QSize &size)
{
    const QImage *best = nullptr;
    for (const QImage &image : images) {
        const bool fits = image.width() >= size.width() && image.height() >= size.height();
        if (!best)
            best = &image;
        else if (fits && (best->width() < size.width() || image.width() < best->width()))
            best = &image;
        else if (!fits && best->width() < size.width() && image.width() > best->width())
            best = &image;
    }
    return best ? *best : QImage();
}

class CurrentImagesEngine : public QIconEngine
{
public:
    explicit CurrentImagesEngine(std::shared_ptr<QList<QImage>> images)
        : m_images(std::move(images))
    { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        const QImage image = bestImage(*m_images, rect.size());
        if (image.isNull())
            return;
        const QSize fitted = image.size().scaled(rect.size(), Qt::KeepAspectRatio);
        const QRect target(rect.x() + (rect.width() - fitted.width()) / 2,
            rect.y() + (rect.height() - fitted.height()) / 2, fitted.width(), fitted.height());
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(target, image);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine *clone() const override { return new CurrentImagesEngine(m_images); }
    QString key() const override { return QStringLiteral("AmporaCurrentImages"); }
    bool isNull() override { return m_images->isEmpty(); }

private:
    std::shared_ptr<QList<QImage>> m_images;
};

// Of the pixels the icon leaves clear, whether most are dark.
std::optional<bool> backgroundIsDark(const QImage &screen, const QImage &icon)
{
    if (screen.isNull() || icon.isNull())
        return std::nullopt;
    const QImage mask = icon.scaled(screen.size());
    QList<int> grays;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if (qAlpha(mask.pixel(x, y)) == 0)
                grays << qGray(screen.pixel(x, y));
    if (grays.size() < 8)
        return std::nullopt;
    std::nth_element(grays.begin(), grays.begin() + grays.size() / 2, grays.end());
    return grays.at(grays.size() / 2) < 128;
}
} // namespace

PLTrayIconItem::PLTrayIconItem(QObject *parent)
    : PLStatusItemHost(parent)
    , m_tray(std::make_unique<QSystemTrayIcon>())
    , m_images(std::make_shared<QList<QImage>>())
    , m_icon(new CurrentImagesEngine(m_images))
{
    connect(
        m_tray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            const QRect frame = m_tray->geometry();
            const QPoint where = frame.isValid() ? frame.center() : QCursor::pos();
            switch (reason) {
            case QSystemTrayIcon::Trigger:
                Q_EMIT activated(where);
                break;
            case QSystemTrayIcon::Context:
                Q_EMIT contextMenuRequested(QCursor::pos());
                break;
            default:
                break;
            }
        });
    // The tray maps the icon a moment after it is shown.
    m_lookTimer.setSingleShot(true);
    m_lookTimer.setInterval(400);
    connect(&m_lookTimer, &QTimer::timeout, this, &PLTrayIconItem::lookAtTheTray);
    // Out of the X event at hand: the icon's place is asked of the server.
    connect(&m_iconHolders, &PLWindowAncestryWatcher::ancestorsChanged, this, &PLTrayIconItem::checkGeometry,
        Qt::QueuedConnection);
}

PLTrayIconItem::~PLTrayIconItem() = default;

QList<int> PLTrayIconItem::iconSizes() const
{
    // Trays size their slots freely; a pixmap close to the slot stays crisp.
    // Asked on every push: the slot as the icon window last reported it,
    // not a round trip to the X server.
    QList<int> sizes {16, 18, 20, 22, 24, 26, 28, 32, 40, 48, 64};
    const int slot = m_reportedGeometry.height();
    if (slot > 0 && !sizes.contains(slot))
        sizes << slot;
    return sizes;
}

void PLTrayIconItem::setContent(const PLStatusItemContent &content)
{
    const bool newIcons = content.icons != *m_images;
    if (newIcons) {
        *m_images = content.icons;
        ++m_iconUpdates;
        // The same icon again: the tray repaints it from the new images.
        m_tray->setIcon(m_icon);
    }
    QString tip = content.toolTipTitle;
    if (!content.toolTipText.isEmpty())
        tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + content.toolTipText;
    if (tip != m_toolTip) {
        m_toolTip = tip;
        m_tray->setToolTip(tip);
    }
    if (!m_tray->isVisible()) {
        m_tray->show();
        watchTheIconWindow();
    }
    // Only new icons are worth a look at the panel behind them from here (a
    // new slot is seen in checkGeometry): a tooltip that changes every
    // reading must not wake the X server each time.
    if (newIcons && m_tray->geometry().size() != m_lookedAtSize && !m_lookTimer.isActive())
        m_lookTimer.start();
}

void PLTrayIconItem::lookAtTheTray()
{
    const QRect frame = m_tray->geometry();
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!frame.isValid() || !screen || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    m_lookedAtSize = frame.size();
    // Grabbed from the root window: the tray's own background shows through
    // wherever the icon is transparent.
    const QImage shot = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
    const std::optional<bool> dark = backgroundIsDark(shot, bestImage(*m_images, frame.size()));
    if (!dark || dark == m_panelIsDark)
        return;
    m_panelIsDark = dark;
    qCDebug(lcStatusItem).noquote() << QStringLiteral("The system tray is %1")
                                           .arg(*dark ? QStringLiteral("dark") : QStringLiteral("light"));
    Q_EMIT presentationChanged();
}

QWidget *PLTrayIconItem::iconWindow() const
{
    if (m_iconWindow)
        return m_iconWindow;
    // Qt's XEmbed icon is a top-level widget of its own; Qt offers no
    // other way to it.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("QSystemTrayIconSys"))
            return widget;
    return nullptr;
}

void PLTrayIconItem::watchTheIconWindow()
{
    QWidget *window = iconWindow();
    if (!window || window == m_iconWindow)
        return;
    m_iconWindow = window;
    // The tray takes the icon in a moment later and moves it into place.
    window->installEventFilter(this);
    m_iconHolders.watch(window->windowHandle());
    checkGeometry();
}

bool PLTrayIconItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_iconWindow) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            // Possibly in a new holder: the tray took the icon in.
            m_iconHolders.watch(m_iconWindow->windowHandle());
            checkGeometry();
            break;
        default:
            break;
        }
    }
    return PLStatusItemHost::eventFilter(watched, event);
}

void PLTrayIconItem::checkGeometry()
{
    const QRect now = geometry();
    if (now.isValid() && now.size() != m_lookedAtSize && !m_lookTimer.isActive())
        m_lookTimer.start();
    if (now == m_reportedGeometry)
        return;
    const bool newSlot = now.height() != m_reportedGeometry.height();
    m_reportedGeometry = now;
    Q_EMIT geometryChanged();
    if (newSlot)
        Q_EMIT presentationChanged();
}

QRect PLTrayIconItem::geometry() const
{
    const QRect frame = m_tray->geometry();
    const QWidget *window = iconWindow();
    if (window && (!window->isVisible() || !PLWindowSystem::isEmbedded(window->windowHandle())))
        return {};
    return frame;
}

bool PLTrayIconItem::isAwaitingPlacement() const
{
    return m_tray->isVisible() && QSystemTrayIcon::isSystemTrayAvailable() && geometry().isNull();
}

#include "moc_PLTrayIconItem.cpp"
