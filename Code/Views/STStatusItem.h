#pragma once

#include "APNotificationNames.h"
#include "STBatteryGlyph.h"
#include "STImage.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class PLAppearance;
class PLStatusItemHost;
class STStatusItemDelegate;

// The application's item in the panel: an icon with a short text beside it
// (the badge). It sizes itself to the badge, draws itself, and turns the
// panel's clicks into calls on its delegate or into its context menu. The
// panel shows it through a PLStatusItemHost: the badge as the host's label
// where the host shows labels, otherwise drawn into the icon image.
class STStatusItem : public QWidget
{
    Q_OBJECT

public:
    static constexpr int minimumLength = 24;
    static constexpr int thickness = 22;

    // Stops the program when one of the packaged images is missing: the
    // item cannot be drawn without them. `host` may be none (nothing is
    // shown, as in tests of the drawing). `appearance` (not owned) tells the
    // desktop's dark mode where the panel does not; without one the item is
    // drawn for a light panel.
    STStatusItem(const QString &imageName, const QString &activeImageName,
        const QString &noConnectionImageName, std::unique_ptr<PLStatusItemHost> host,
        PLAppearance *appearance = nullptr, QWidget *parent = nullptr);
    ~STStatusItem() override;

    PLStatusItemHost *host() const { return m_host.get(); }

    QString badge() const { return m_badge; }
    void setBadge(const QString &badge);
    QColor badgeColor() const { return m_badgeColor; }
    void setBadgeColor(const QColor &color);
    // Invalid is none: then the light colour serves in the dark too.
    QColor badgeColorDark() const { return m_badgeColorDark; }
    void setBadgeColorDark(const QColor &color);
    QFont badgeFont() const { return m_badgeFont; }
    void setBadgeFont(const QFont &font);

    STImage image() const { return m_image; }
    void setImage(const STImage &image);
    STImage activeImage() const { return m_activeImage; }
    STImage noConnectionImage() const { return m_noConnectionImage; }

    // What the battery glyph in the panel shows: the charge as a fraction
    // (none without a battery, then the packaged icon stands in), a bolt
    // while charging, red while low.
    void setBatteryState(std::optional<double> chargeLevel, bool charging, bool low);
    std::optional<double> chargeLevel() const { return m_chargeLevel; }

    bool showIcon() const { return m_showIcon; }
    void setShowIcon(bool show);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    bool noConnection() const { return m_noConnection; }
    void setNoConnection(bool noConnection);

    // Not owned; the caller keeps the menu alive while it is set.
    QMenu *contextMenu() const { return m_contextMenu; }
    void setContextMenu(QMenu *menu);
    // Not owned.
    STStatusItemDelegate *delegate() const { return m_delegate; }
    void setDelegate(STStatusItemDelegate *delegate) { m_delegate = delegate; }

    // The tooltip the panel shows on hover.
    void setToolTip(const QString &title, const QString &text);

    // Whether nothing tells how dark the panel is, so the icon must read on both.
    bool panelToneIsUnknown() const;
    bool isDarkMode() const;
    // Replaces the desktop's appearance as the source of dark mode.
    void setDarkModeSource(std::function<bool()> source);

    // The icon to draw now, or a null image for none.
    STImage iconImage() const;
    QRect imageDrawingRect() const;
    QRect badgeDrawingRect() const;
    QColor currentBadgeColor() const;
    void recalculateLength();
    int length() const { return m_length; }

    // Where the item sits on screen: as the panel reports it, centred on the
    // point of the last click for panels that report only that, else the
    // top-right corner of the primary screen.
    QRect frame() const;
    // Where the panel last said the icon was clicked; none before a click.
    std::optional<QPoint> lastClickPoint() const
    {
        return m_hasClickPoint ? std::optional<QPoint>(m_clickPoint) : std::nullopt;
    }

    // The item as the panel shows it, `size` pixels square: the icon alone,
    // or with the badge drawn in when the panel shows no labels.
    QImage panelImage(int size, bool withBadge) const;
    // The colours the panel image is drawn in: readable on the panel's
    // light or dark background whatever the badge colour asks for.
    QColor panelInk() const;
    QColor panelBadgeColor() const;
    // Images handed to the panel so far; unchanged content is drawn once.
    int panelImagesDrawn() const { return m_panelImagesDrawn; }

    // How the badge fits under the icon in a square of `size` pixels: the
    // font, the text as drawn and the horizontal squeeze applied to it.
    struct PanelBadge
    {
        QFont font;
        QString text;
        double squeeze = 1;
    };
    static PanelBadge panelBadge(const QString &badge, const QFont &badgeFont, int size);
    // The badge as it goes into the icon: a word that cannot be drawn there
    // legibly ("Calculating..." in a panel square) gives way to a short
    // form, the charge in percent when it is known, else "…". Figures stay
    // as they are: a shorter figure would read as a different one.
    static QString iconBadgeText(
        const QString &badge, std::optional<double> chargeLevel, const QFont &badgeFont, int size);
    void draw(QPainter &painter) const;

    void mouseDown(Qt::KeyboardModifiers modifiers);
    void mouseUp();
    void rightMouseDown();
    void showMenu();
    void hideMenu();
    void menuDidClose();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void changed();
    void scheduleContent();
    void pushContent();
    static QString labelGuide(const QString &badge);
    // What the panel image of `size` pixels shows, as a key: the glyph's
    // fill in whole pixels rather than the charge itself, so a reading that
    // moves no pixel neither redraws nor reaches the panel. What every size
    // shares (colours, tone, font, state) is kept apart, worked out once
    // for all sizes.
    QString panelImageKey(int size, bool withBadge) const;
    QString panelImageSharedKey(bool withBadge) const;
    // The badge's fit in a square of `size` pixels and the height of its
    // line. Fitting shapes the text at every pixel size it tries, so each
    // fit is kept for as long as the badge font stays the same.
    struct FittedBadge
    {
        PanelBadge badge;
        double textHeight = 0;
    };
    FittedBadge fittedBadge(const QString &text, int size) const;
    const QString &badgeFontKey() const;

    // Everything that decides what the panel shows; pushed only on a change.
    struct Published
    {
        QStringList imageKeys; // one per size
        QString sharedImageKey;
        QList<int> sizes;
        bool labels = false;
        QString label;
        QString toolTipTitle;
        QString toolTipText;
        bool operator==(const Published &) const = default;
    };

    std::unique_ptr<PLStatusItemHost> m_host;
    PLAppearance *m_appearance = nullptr;
    STImage m_image;
    STImage m_activeImage;
    STImage m_noConnectionImage;
    QString m_badge;
    QColor m_badgeColor = Qt::black;
    QColor m_badgeColorDark;
    QFont m_badgeFont;
    mutable QString m_measuredBadge;
    mutable QFont m_measuredFont;
    mutable QSizeF m_measuredBadgeSize;
    mutable QFont m_fittedFont;
    mutable QString m_fittedFontKey;
    mutable QHash<QString, FittedBadge> m_fittedBadges;
    bool m_showIcon = true;
    bool m_active = false;
    bool m_highlighted = false;
    bool m_noConnection = false;
    QPointer<QMenu> m_contextMenu;
    QMetaObject::Connection m_menuConnection;
    STStatusItemDelegate *m_delegate = nullptr;
    QString m_toolTipTitle;
    QString m_toolTipText;
    std::function<bool()> m_darkModeSource;
    int m_length = -1;
    QPoint m_clickPoint;
    bool m_hasClickPoint = false;
    bool m_contentQueued = false;
    std::optional<double> m_chargeLevel;
    // Told at least once; then no charge level means no battery.
    bool m_hasBatteryState = false;
    bool m_charging = false;
    bool m_low = false;
    std::optional<Published> m_published;
    QHash<QString, QImage> m_panelImageCache;
    int m_panelImagesDrawn = 0;
};
