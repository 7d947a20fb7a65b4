#include "STStatusItem.h"

#include "MWNotificationCenter.h"
#include "PLAppearance.h"
#include "PLStatusItemHost.h"
#include "PLSystemLog.h"
#include "STStatusItemDelegate.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <cmath>
#include <cstdlib>

namespace {
STImage requireImage(const QString &name, const char *assertion)
{
    STImage image = STImage::named(name);
    if (image.isNull()) {
        // Without its artwork the item cannot be drawn: a broken package.
        mw_log(QStringLiteral("Assertion failed: %1 (image \"%2\" is missing from the package)")
                   .arg(QLatin1String(assertion), name));
        qFatal("Assertion failed: %s", assertion);
    }
    return image;
}

// The alpha bounds of an image: the part that is drawn.
QRect drawnBounds(const QImage &image)
{
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}
} // namespace

STStatusItem::STStatusItem(const QString &imageName, const QString &activeImageName,
    const QString &noConnectionImageName, std::unique_ptr<PLStatusItemHost> host, PLAppearance *appearance,
    QWidget *parent)
    : QWidget(parent)
    , m_host(std::move(host))
    , m_appearance(appearance)
{
    m_image = requireImage(imageName, "_image != nil");
    m_activeImage = requireImage(activeImageName, "_activeImage != nil");
    m_noConnectionImage = requireImage(noConnectionImageName, "_noConnectionImage != nil");
    m_badgeFont = QGuiApplication::font();
    m_badgeFont.setPointSizeF(12);
    resize(minimumLength, thickness);

    if (m_appearance)
        connect(m_appearance, &PLAppearance::darkModeChanged, this, [this] { changed(); });
    if (m_host) {
        connect(m_host.get(), &PLStatusItemHost::activated, this, [this](const QPoint &point) {
            m_clickPoint = point;
            m_hasClickPoint = true;
            mouseDown(QGuiApplication::queryKeyboardModifiers());
            mouseUp();
        });
        connect(m_host.get(), &PLStatusItemHost::contextMenuRequested, this, [this](const QPoint &point) {
            m_clickPoint = point;
            m_hasClickPoint = true;
            rightMouseDown();
        });
        connect(m_host.get(), &PLStatusItemHost::menuOpened, this, [this] { setHighlighted(true); });
        connect(m_host.get(), &PLStatusItemHost::menuClosed, this, &STStatusItem::menuDidClose);
        connect(m_host.get(), &PLStatusItemHost::presentationChanged, this, &STStatusItem::scheduleContent);
    }
    recalculateLength();
}

STStatusItem::~STStatusItem()
{
    m_delegate = nullptr;
    disconnect(m_menuConnection);
}

void STStatusItem::setBadge(const QString &badge)
{
    m_badge = badge;
    recalculateLength();
}

void STStatusItem::setBadgeColor(const QColor &color)
{
    m_badgeColor = color;
    changed();
}

void STStatusItem::setBadgeColorDark(const QColor &color)
{
    m_badgeColorDark = color;
    changed();
}

void STStatusItem::setBadgeFont(const QFont &font)
{
    m_badgeFont = font;
    changed();
}

void STStatusItem::setImage(const STImage &image)
{
    m_image = image;
    changed();
}

void STStatusItem::setShowIcon(bool show)
{
    m_showIcon = show;
    changed();
}

void STStatusItem::setActive(bool active)
{
    m_active = active;
    changed();
}

void STStatusItem::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    changed();
}

void STStatusItem::setNoConnection(bool noConnection)
{
    m_noConnection = noConnection;
    changed();
}

void STStatusItem::setContextMenu(QMenu *menu)
{
    if (menu == m_contextMenu)
        return;
    disconnect(m_menuConnection);
    m_contextMenu = menu;
    if (menu)
        m_menuConnection = connect(menu, &QMenu::aboutToHide, this, &STStatusItem::menuDidClose);
    if (m_host)
        m_host->setMenu(menu);
    changed();
}

void STStatusItem::setToolTip(const QString &title, const QString &text)
{
    m_toolTipTitle = title;
    m_toolTipText = text;
    QWidget::setToolTip(text.isEmpty() ? title : title + QLatin1Char('\n') + text);
    scheduleContent();
}

void STStatusItem::setDarkModeSource(std::function<bool()> source)
{
    m_darkModeSource = std::move(source);
    changed();
}

bool STStatusItem::isDarkMode() const
{
    if (m_darkModeSource)
        return m_darkModeSource();
    if (m_host) {
        if (const std::optional<bool> panelIsDark = m_host->panelIsDark())
            return *panelIsDark;
    }
    return m_appearance && m_appearance->isDarkMode();
}

STImage STStatusItem::iconImage() const
{
    STImage icon = m_image;
    if (m_active || isDarkMode())
        icon = m_activeImage;
    if (m_noConnection && !m_noConnectionImage.isNull())
        icon = m_noConnectionImage;
    if (!m_showIcon)
        return {};
    return icon;
}

QRect STStatusItem::imageDrawingRect() const
{
    const STImage icon = iconImage();
    if (icon.isNull())
        return {};
    const QSize size = icon.size();
    const QRectF bounds(0, 0, width(), height());
    const double x
        = m_badge.isEmpty() ? std::round(bounds.x() + bounds.width() * 0.5 - size.width() * 0.5) : 3;
    const double y = std::round(bounds.y() + bounds.height() * 0.5 - size.height() * 0.5);
    return QRect(int(x), int(y), size.width(), size.height());
}

QRect STStatusItem::badgeDrawingRect() const
{
    if (m_badge.isEmpty())
        return {};
    const QSizeF text = QFontMetricsF(m_badgeFont).size(Qt::TextSingleLine, m_badge);
    const STImage icon = iconImage();
    const double x = (icon.isNull() ? 0 : icon.size().width()) + 6;
    const double y = std::ceil(height() * 0.5 - text.height() * 0.5) + 1;
    return QRectF(x, y, text.width(), text.height()).toAlignedRect();
}

void STStatusItem::recalculateLength()
{
    const QRect badgeRect = badgeDrawingRect();
    const double wanted = badgeRect.isNull()
        ? minimumLength
        : std::max<double>(minimumLength, badgeRect.x() + badgeRect.width() + 6);
    const int length = int(std::lround(wanted));
    const int previous = m_length;
    m_length = length;
    resize(length, thickness);
    if (length != previous)
        MWNotificationCenter::defaultNotificationCenter()->postNotificationName(
            STStatusItemLengthDidChangeNotification, this);
    changed();
}

QColor STStatusItem::currentBadgeColor() const
{
    if (m_active)
        return Qt::white;
    if (isDarkMode() && m_badgeColorDark.isValid())
        return m_badgeColorDark;
    return m_badgeColor;
}

QRect STStatusItem::frame() const
{
    const QSize size(m_length, thickness);
    const QRect reported = m_host ? m_host->geometry() : QRect();
    if (reported.isValid() && !reported.isEmpty())
        return reported;
    if (!reported.isNull() || m_hasClickPoint) {
        const QPoint point = reported.isNull() ? m_clickPoint : reported.topLeft();
        return QRect(point - QPoint(size.width() / 2, size.height() / 2), size);
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    return QRect(QPoint(area.right() + 1 - size.width(), area.top()), size);
}

void STStatusItem::draw(QPainter &painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (m_active)
        painter.fillRect(QRect(0, 0, width(), height()), palette().color(QPalette::Highlight));
    if (!m_badge.isEmpty()) {
        painter.setFont(m_badgeFont);
        painter.setPen(currentBadgeColor());
        painter.drawText(badgeDrawingRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_badge);
    }
    const STImage icon = iconImage();
    if (!icon.isNull()) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setOpacity(1.0);
        const QRect target = imageDrawingRect();
        painter.drawImage(target, icon.render(target.size()));
    }
    painter.restore();
}

QImage STStatusItem::panelImage(int size, bool withBadge) const
{
    QImage canvas(size, size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    const STImage icon = iconImage();
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!withBadge || m_badge.isEmpty()) {
        if (!icon.isNull())
            painter.drawImage(QPoint(0, 0), icon.render(QSize(size, size)));
        return canvas;
    }

    // Panels without labels give the item one square: the battery above,
    // the badge below it.
    const PanelBadge badge = panelBadge(m_badge, m_badgeFont, size);
    const QFontMetricsF metrics(badge.font);
    const double textHeight = metrics.ascent() + metrics.descent();
    const QRectF textRect(0, size - textHeight, size, textHeight);

    if (!icon.isNull()) {
        const QImage full = icon.render(QSize(size, size) * 2);
        const QRect drawn = drawnBounds(full);
        if (!drawn.isNull()) {
            const QRectF room(size * 0.1, 0, size * 0.8, std::max(1.0, textRect.top() - 1));
            QSizeF glyph = QSizeF(drawn.size()).scaled(room.size(), Qt::KeepAspectRatio);
            const QRectF target(room.x() + (room.width() - glyph.width()) / 2,
                room.y() + (room.height() - glyph.height()) / 2, glyph.width(), glyph.height());
            painter.drawImage(target, full, QRectF(drawn));
        }
    }
    painter.setFont(badge.font);
    painter.setPen(currentBadgeColor());
    // Squeezed about the square's centre line.
    painter.translate(size / 2.0, 0);
    painter.scale(badge.squeeze, 1);
    painter.translate(-size / 2.0, 0);
    const QRectF wide(textRect.center().x() - size / (2 * badge.squeeze), textRect.top(),
        size / badge.squeeze, textRect.height());
    painter.drawText(wide, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, badge.text);
    return canvas;
}

STStatusItem::PanelBadge STStatusItem::panelBadge(const QString &badge, const QFont &badgeFont, int size)
{
    // As large as the square's width allows, down to the smallest legible
    // size; a text a little too wide is squeezed rather than shrunk further.
    // A number is never cut short: "10…" would read as a wrong charge, while
    // a squeezed "100%" still says 100 %. Only a text too long even for the
    // narrowest squeeze (such as "Calculating..." in a tiny square) loses its end.
    constexpr int smallestPixels = 6;
    constexpr double preferredSqueeze = 0.75;
    constexpr double narrowestSqueeze = 0.5;
    PanelBadge fit;
    fit.font = badgeFont;
    fit.font.setBold(true);
    fit.text = badge;
    double advance = 0;
    for (int pixels = std::max(smallestPixels, int(size * 0.5)); pixels >= smallestPixels; --pixels) {
        fit.font.setPixelSize(pixels);
        advance = QFontMetricsF(fit.font).horizontalAdvance(badge);
        if (advance * preferredSqueeze <= size)
            break;
    }
    if (advance > 0)
        fit.squeeze = std::min(1.0, size / advance);
    if (fit.squeeze < narrowestSqueeze) {
        fit.squeeze = narrowestSqueeze;
        fit.text = QFontMetricsF(fit.font).elidedText(badge, Qt::ElideRight, size / narrowestSqueeze);
    }
    return fit;
}

void STStatusItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    draw(painter);
}

void STStatusItem::changed()
{
    update();
    scheduleContent();
}

void STStatusItem::scheduleContent()
{
    if (!m_host || m_contentQueued)
        return;
    // Several changes in a row (badge, then its colours) reach the panel as one.
    m_contentQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_contentQueued = false;
            pushContent();
        },
        Qt::QueuedConnection);
}

QString STStatusItem::labelGuide(const QString &badge)
{
    if (badge.endsWith(QLatin1Char('%')))
        return QStringLiteral("100%");
    QString guide = badge;
    for (QChar &c : guide)
        if (c.isDigit())
            c = QLatin1Char('0');
    return guide;
}

void STStatusItem::pushContent()
{
    if (!m_host)
        return;
    PLStatusItemContent content;
    const bool labels = m_host->showsLabels();
    for (int size : m_host->iconSizes())
        content.icons << panelImage(size, !labels);
    if (labels && !m_badge.isEmpty()) {
        content.label = m_badge;
        content.labelGuide = labelGuide(m_badge);
    }
    content.toolTipTitle = m_toolTipTitle;
    content.toolTipText = m_toolTipText;
    m_host->setContent(content);
}

void STStatusItem::mouseDown(Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers relevant
        = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (relevant == Qt::ControlModifier) {
        rightMouseDown();
        return;
    }
    if (m_delegate)
        m_delegate->menuIconWasClicked();
    if (!m_active)
        setHighlighted(true);
}

void STStatusItem::mouseUp()
{
    setHighlighted(false);
}

void STStatusItem::rightMouseDown()
{
    showMenu();
}

void STStatusItem::showMenu()
{
    if (!m_delegate || m_delegate->menuShouldShow() != true)
        return;
    setHighlighted(true);
    if (!m_contextMenu)
        return;
    const QRect where = frame();
    const QPoint position = m_hasClickPoint ? m_clickPoint : QPoint(where.left(), where.bottom() + 1);
    if (m_host)
        m_host->popUpMenu(m_contextMenu, position);
    else
        m_contextMenu->popup(position);
}

void STStatusItem::hideMenu()
{
    if (m_highlighted)
        setHighlighted(false);
}

void STStatusItem::menuDidClose()
{
    hideMenu();
}

void STStatusItem::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        rightMouseDown();
    else if (event->button() == Qt::LeftButton)
        mouseDown(event->modifiers());
}

void STStatusItem::mouseReleaseEvent(QMouseEvent *)
{
    mouseUp();
}
