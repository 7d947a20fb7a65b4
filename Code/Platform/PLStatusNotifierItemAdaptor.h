/*
 * Declares the D-Bus face of a PLStatusNotifierItem: the properties a host reads, the methods it
 * calls and the change signals it listens for. Icon, tooltip, menu and label properties read
 * through to the item, while the rest answer with constants. Activate and ContextMenu are passed
 * back to the item. The adaptor also keeps the activation token a host sends, one at a time.
 */
#pragma once

#include "PLDBusTypes.h"

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>

class PLStatusNotifierItem;

// The org.kde.StatusNotifierItem interface of a PLStatusNotifierItem, with
// the Ayatana label extension.
class PLStatusNotifierItemAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ emptyText)
    Q_PROPERTY(QString IconName READ emptyText)
    Q_PROPERTY(PLDBusImageList IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ emptyText)
    Q_PROPERTY(PLDBusImageList OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ emptyText)
    Q_PROPERTY(PLDBusImageList AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ emptyText)
    Q_PROPERTY(PLDBusToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ labelGuide)
    Q_PROPERTY(uint XAyatanaOrderingIndex READ orderingIndex)

public:
    // The item becomes the adaptor's QObject parent; signals are relayed by explicit connects, not
    // automatically.
    explicit PLStatusNotifierItemAdaptor(PLStatusNotifierItem *item);

    // Category, id, title and status are constants, answered afresh on every property query.
    QString category() const { return QStringLiteral("Hardware"); }
    QString id() const { return QStringLiteral("ampora"); }
    QString title() const { return QStringLiteral("Ampora"); }
    QString status() const { return QStringLiteral("Active"); }
    // No window is tied to the item, so its window id is 0.
    int windowId() const { return 0; }
    // Shared reader for every icon-name and path property: the item supplies pixels only, never
    // theme icon names.
    QString emptyText() const { return {}; }
    PLDBusImageList iconPixmap() const;
    // Overlay and attention pixmaps are always empty lists.
    PLDBusImageList noPixmaps() const { return {}; }
    PLDBusToolTip toolTip() const;
    // false makes a host send a plain click as Activate instead of opening the menu itself.
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const;
    QString label() const;
    QString labelGuide() const;
    uint orderingIndex() const { return 0; }

    // Longer than any token a compositor hands out.
    static constexpr qsizetype kMaxActivationTokenLength = 4096;
    // The token the host sent with the latest activation; empty when none.
    QString activationToken() const { return m_activationToken; }
    // Hands the token over to the window about to be shown, once.
    QString takeActivationToken();

public Q_SLOTS:
    // Methods named as the interface expects; SecondaryActivate and Scroll are accepted and do
    // nothing.
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void ContextMenu(int x, int y);
    void Scroll(int delta, const QString &orientation);
    void ProvideXdgActivationToken(const QString &token);

Q_SIGNALS:
    // Part of the interface; only NewIcon, NewToolTip and XAyatanaNewLabel are connected to the
    // item's signals.
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString &status);
    void XAyatanaNewLabel(const QString &label, const QString &guide);

private:
    // Not owned: the item is the adaptor's parent and outlives it.
    PLStatusNotifierItem *m_item;
    // Replaced by each token the host provides, and emptied by takeActivationToken or by a token
    // that is too long.
    QString m_activationToken;
};
