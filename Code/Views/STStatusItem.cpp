#include "STStatusItem.h"

#include "MWNotificationCenter.h"
#include "PLAppearance.h"
#include "PLLogCategories.h"
#include "PLStatusItemHost.h"
#include "STContrast.h"
#include "STStatusItemDelegate.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
STImage requireImage(const QString &name, const char *assertion)
{
    STImage image = STImage::named(name);
    if (image.isNull()) {
        // Without its artwork the item cannot be drawn: a broken package.
        qCCritical(lcStatusItem).noquote()
            << QStringLiteral("Assertion failed: %1 (image \"%2\" is missing from the package)")
                   .arg(QLatin1String(assertion), name);
        qFatal("Assertion failed: %s", assertion);
    }
    return image;
}

// The alpha bounds of an image: the part that is drawn.
// A host may report any int; the point is held on the desktop before the
// item's frame is built around it.
QPoint onDesktop(const QPoint &point)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->virtualGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    return QPoint(std::clamp(point.x(), desktop.left(), std::max(desktop.left(), desktop.right())),
        std::clamp(point.y(), desktop.top(), std::max(desktop.top(), desktop.bottom())));
}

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

// Panels cannot tell an item their colour, only whether they are dark. The
// panel image is made to read on the least contrasting panel of each kind
// seen among the stock themes (the lower end of a light gradient, a
// grey-brown dark one), at a little above the 3 : 1 that large text needs.
const QColor lightPanelGuard(0xc8, 0xc8, 0xc8);
const QColor darkPanelGuard(0x48, 0x48, 0x48);
constexpr double panelContrast = 3.5;
const QColor lowColor = QColor::fromRgbF(0.92f, 0.15f, 0.14f);

// Large enough for every badge, colour and size a session goes through,
// small enough to stay a few hundred kilobytes.
constexpr qsizetype panelImageCacheLimit = 96;

QString colorKey(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

// Panels without labels give the item one square: the icon above, the badge
// (`textHeight` pixels, 0 for none) below it.
QRectF panelGlyphRoom(int size, double textHeight)
{
    if (textHeight <= 0)
        return QRectF(0, 0, size, size);
    return QRectF(size * 0.04, 0, size * 0.92, std::max(3.0, size - textHeight - 1));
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
            m_clickPoint = onDesktop(point);
            m_hasClickPoint = !point.isNull(); // (0, 0): the host did not say
            mouseDown(QGuiApplication::queryKeyboardModifiers());
            mouseUp();
        });
        connect(m_host.get(), &PLStatusItemHost::contextMenuRequested, this, [this](const QPoint &point) {
            m_clickPoint = onDesktop(point);
            m_hasClickPoint = !point.isNull(); // (0, 0): the host did not say
            rightMouseDown();
        });
        connect(m_host.get(), &PLStatusItemHost::menuOpened, this, [this] { setHighlighted(true); });
        connect(m_host.get(), &PLStatusItemHost::menuClosed, this, &STStatusItem::menuDidClose);
        connect(m_host.get(), &PLStatusItemHost::presentationChanged, this, [this] {
            // A new host, or one that now says how dark it is, gets everything afresh.
            m_published.reset();
            scheduleContent();
        });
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

void STStatusItem::setBatteryState(std::optional<double> chargeLevel, bool charging, bool low)
{
    if (m_hasBatteryState && chargeLevel == m_chargeLevel && charging == m_charging && low == m_low)
        return;
    m_hasBatteryState = true;
    m_chargeLevel = chargeLevel;
    m_charging = charging;
    m_low = low;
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

bool STStatusItem::panelToneIsUnknown() const
{
    // Panels that say how dark they are, and a caller that decides, need no
    // outline; any other bar may be light or dark whatever the desktop's
    // scheme (waybar, a themed panel).
    return !m_darkModeSource && m_host && !m_host->panelIsDark();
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
    // Measured again only when the text or the font changed: every refresh
    // sets the badge, mostly to the text it already has.
    if (m_measuredBadge != m_badge || m_measuredFont != m_badgeFont || !m_measuredBadgeSize.isValid()) {
        m_measuredBadge = m_badge;
        m_measuredFont = m_badgeFont;
        m_measuredBadgeSize = QFontMetricsF(m_badgeFont).size(Qt::TextSingleLine, m_badge);
    }
    const QSizeF text = m_measuredBadgeSize;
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
        if (MWNotificationCenter *center = MWNotificationCenter::defaultNotificationCenter())
            center->postNotificationName(STStatusItemLengthDidChangeNotification, this);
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

QColor STStatusItem::panelInk() const
{
    return isDarkMode() ? QColor(Qt::white) : QColor(0x1e, 0x1e, 0x1e);
}

QColor STStatusItem::panelBadgeColor() const
{
    // The panel draws no highlighted background, so an active item keeps the
    // panel's colours here; only the widget itself turns white.
    const bool dark = isDarkMode();
    const QColor wanted = dark && m_badgeColorDark.isValid() ? m_badgeColorDark : m_badgeColor;
    return STContrast::legibleOn(wanted, dark ? darkPanelGuard : lightPanelGuard, panelContrast);
}

QImage STStatusItem::panelImage(int size, bool withBadge) const
{
    QImage canvas(size, size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const bool dark = isDarkMode();
    const bool outlined = panelToneIsUnknown();
    const bool drawBadge = withBadge && !m_badge.isEmpty();
    const PanelBadge badge = drawBadge
        ? panelBadge(iconBadgeText(m_badge, m_chargeLevel, m_badgeFont, size), m_badgeFont, size)
        : PanelBadge();
    const QFontMetricsF metrics(badge.font);
    const double textHeight = drawBadge ? std::ceil(metrics.ascent() + metrics.descent()) : 0;
    const QRectF textRect(0, size - textHeight, size, textHeight);
    const QRectF room = panelGlyphRoom(size, textHeight);

    // No battery: an empty battery, struck through, never the full one of
    // the app's icon.
    const bool noBattery = m_hasBatteryState && !m_chargeLevel;
    if (m_showIcon && (m_chargeLevel || noBattery)) {
        STBatteryGlyph glyph;
        glyph.level = m_chargeLevel;
        glyph.struck = noBattery;
        glyph.charging = m_charging;
        glyph.ink = m_low
            ? STContrast::legibleOn(lowColor, dark ? darkPanelGuard : lightPanelGuard, panelContrast)
            : panelInk();
        glyph.halo = dark ? QColor(Qt::black) : QColor(Qt::white);
        glyph.solidHalo = outlined;
        glyph.draw(painter, STBatteryGlyph::fit(room));
    } else if (const STImage icon = iconImage(); !icon.isNull()) {
        const QImage full = icon.render(QSize(size, size) * 2);
        const QRect drawn = drawnBounds(full);
        if (!drawn.isNull()) {
            const QSizeF glyph = QSizeF(drawn.size()).scaled(room.size(), Qt::KeepAspectRatio);
            const QRectF target(room.x() + (room.width() - glyph.width()) / 2,
                room.y() + (room.height() - glyph.height()) / 2, glyph.width(), glyph.height());
            painter.drawImage(target, full, QRectF(drawn));
        }
    }
    if (!drawBadge)
        return canvas;

    // Squeezed about the square's centre line.
    painter.translate(size / 2.0, 0);
    painter.scale(badge.squeeze, 1);
    painter.translate(-size / 2.0, 0);
    const QRectF wide(textRect.center().x() - size / (2 * badge.squeeze), textRect.top(),
        size / badge.squeeze, textRect.height());
    const int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;

    if (outlined) {
        // The panel's colour is unknown: a solid outline of the opposite
        // lightness, wide enough to read at a glance, carries the text on a
        // light panel and on a dark one alike.
        QPainterPath text;
        const QFontMetricsF fm(badge.font);
        const double x = wide.center().x() - fm.horizontalAdvance(badge.text) / 2;
        const double y = wide.center().y() + (fm.ascent() - fm.descent()) / 2;
        text.addText(QPointF(x, y), badge.font, badge.text);
        const double outline = std::max(1.0, size / 16.0) * 2;
        painter.strokePath(text,
            QPen(dark ? QColor(Qt::black) : QColor(Qt::white), outline, Qt::SolidLine, Qt::RoundCap,
                Qt::RoundJoin));
        painter.fillPath(text, panelBadgeColor());
        return canvas;
    }

    // A faint halo of the opposite lightness keeps the text legible where a
    // panel is not what it says it is (a wallpaper through a translucent
    // panel, a theme with its own colours).
    QImage halo(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    halo.fill(Qt::transparent);
    {
        QPainter haloPainter(&halo);
        haloPainter.setRenderHints(painter.renderHints());
        haloPainter.setTransform(painter.transform());
        haloPainter.setFont(badge.font);
        haloPainter.setPen(dark ? QColor(Qt::black) : QColor(Qt::white));
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (dx || dy)
                    haloPainter.drawText(wide.translated(dx / badge.squeeze, dy), flags, badge.text);
    }
    painter.save();
    painter.resetTransform();
    painter.setOpacity(0.45);
    painter.drawImage(QPoint(0, 0), halo);
    painter.restore();

    painter.setFont(badge.font);
    painter.setPen(panelBadgeColor());
    painter.drawText(wide, flags, badge.text);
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
    constexpr double narrowestSqueeze = 0.6;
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

QString STStatusItem::iconBadgeText(
    const QString &badge, std::optional<double> chargeLevel, const QFont &badgeFont, int size)
{
    const bool figure = std::any_of(badge.begin(), badge.end(), [](QChar c) { return c.isDigit(); });
    if (figure || badge.size() <= 1)
        return badge;
    // Legible: whole, and at least a third of the square high.
    const PanelBadge fit = panelBadge(badge, badgeFont, size);
    const int legiblePixels = std::max(8, int(std::lround(size / 3.0)));
    if (fit.text == badge && fit.font.pixelSize() >= legiblePixels)
        return badge;
    if (chargeLevel)
        return QString::asprintf("%0.0f%%", *chargeLevel * 100.0);
    return QString(QChar(0x2026));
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

const QString &STStatusItem::badgeFontKey() const
{
    if (m_fittedFontKey.isEmpty() || m_fittedFont != m_badgeFont) {
        m_fittedFont = m_badgeFont;
        m_fittedFontKey = m_badgeFont.key();
        m_fittedBadges.clear();
    }
    return m_fittedFontKey;
}

STStatusItem::FittedBadge STStatusItem::fittedBadge(const QString &text, int size) const
{
    badgeFontKey(); // forgets the fits of another font
    const QString key = QString::number(size) + QLatin1Char('|') + text;
    auto found = m_fittedBadges.constFind(key);
    if (found != m_fittedBadges.constEnd())
        return found.value();
    // A badge that keeps changing its words (a time counting down) would
    // otherwise keep every fit it ever had.
    constexpr qsizetype fitLimit = 64;
    if (m_fittedBadges.size() >= fitLimit)
        m_fittedBadges.clear();
    FittedBadge fitted;
    fitted.badge = panelBadge(text, m_badgeFont, size);
    const QFontMetricsF metrics(fitted.badge.font);
    fitted.textHeight = std::ceil(metrics.ascent() + metrics.descent());
    return m_fittedBadges.insert(key, fitted).value();
}

QString STStatusItem::panelImageSharedKey(bool withBadge) const
{
    const bool drawBadge = withBadge && !m_badge.isEmpty();
    QStringList parts {
        colorKey(panelInk()), QString::number(int(isDarkMode())), QString::number(int(panelToneIsUnknown()))};
    if (drawBadge)
        parts << colorKey(panelBadgeColor()) << badgeFontKey();
    if (m_showIcon && m_chargeLevel) {
        parts << QString::number(int(m_charging)) << QString::number(int(m_low));
    } else if (m_showIcon && m_hasBatteryState) {
        parts << QStringLiteral("no battery");
    } else {
        parts << QString::number(int(m_showIcon)) << QString::number(int(m_active))
              << QString::number(int(m_noConnection));
    }
    return parts.join(QLatin1Char('|'));
}

QString STStatusItem::panelImageKey(int size, bool withBadge) const
{
    const bool drawBadge = withBadge && !m_badge.isEmpty();
    // The text as drawn: a badge too long for the square is drawn as the
    // whole percent.
    const QString drawnBadge
        = drawBadge ? iconBadgeText(m_badge, m_chargeLevel, m_badgeFont, size) : QString();
    QString key = QString::number(size) + QLatin1Char('|') + drawnBadge;
    if (m_showIcon && m_chargeLevel) {
        const double textHeight = drawBadge ? fittedBadge(drawnBadge, size).textHeight : 0;
        key += QLatin1Char('|')
            + QString::number(STBatteryGlyph::fillPixels(
                *m_chargeLevel, STBatteryGlyph::fit(panelGlyphRoom(size, textHeight))));
    }
    return key;
}

void STStatusItem::pushContent()
{
    if (!m_host)
        return;
    const bool labels = m_host->showsLabels();
    Published next;
    next.sizes = m_host->iconSizes();
    next.sharedImageKey = panelImageSharedKey(!labels);
    for (int size : next.sizes)
        next.imageKeys << panelImageKey(size, !labels);
    next.labels = labels;
    if (labels)
        next.label = m_badge;
    next.toolTipTitle = m_toolTipTitle;
    next.toolTipText = m_toolTipText;
    // Readings that change nothing shown (the current jittering, a redraw
    // request) cost neither drawing nor a message to the panel.
    if (m_published == next)
        return;

    PLStatusItemContent content;
    for (qsizetype i = 0; i < next.sizes.size(); ++i) {
        const int size = next.sizes[i];
        const QString key = next.imageKeys[i] + QLatin1Char('|') + next.sharedImageKey;
        auto cached = m_panelImageCache.constFind(key);
        if (cached == m_panelImageCache.constEnd()) {
            if (m_panelImageCache.size() >= panelImageCacheLimit)
                m_panelImageCache.clear();
            cached = m_panelImageCache.insert(key, panelImage(size, !labels));
            ++m_panelImagesDrawn;
        }
        content.icons << cached.value();
    }
    if (labels && !m_badge.isEmpty()) {
        content.label = m_badge;
        content.labelGuide = labelGuide(m_badge);
    }
    content.toolTipTitle = m_toolTipTitle;
    content.toolTipText = m_toolTipText;
    m_published = next;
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

#include "moc_STStatusItem.cpp"
