#pragma once

#include "PLDesktopNotifications.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariantMap>

// One notification for the user, as a plain value. A null string is "none":
// a null button title keeps the default title, a null sound name plays
// nothing.
class MWUserNotification
{
public:
    // The action key that the desktop reports when the notification itself
    // or its action button is clicked.
    static constexpr const char *defaultActionKey = "default";
    static constexpr const char *otherActionKey = "other";

    // How insistently the desktop shows it: a critical one stays until the
    // user dismisses it.
    enum class Urgency : uchar { Low = 0, Normal = 1, Critical = 2 };

    MWUserNotification() = default;

    QString title() const { return m_title; }
    void setTitle(const QString &value) { m_title = value; }
    QString subtitle() const { return m_subtitle; }
    void setSubtitle(const QString &value) { m_subtitle = value; }
    QString informativeText() const { return m_informativeText; }
    void setInformativeText(const QString &value) { m_informativeText = value; }
    QString actionButtonTitle() const { return m_actionButtonTitle; }
    void setActionButtonTitle(const QString &value) { m_actionButtonTitle = value; }
    bool hasActionButton() const { return m_hasActionButton; }
    void setHasActionButton(bool value) { m_hasActionButton = value; }
    QString otherButtonTitle() const { return m_otherButtonTitle; }
    void setOtherButtonTitle(const QString &value) { m_otherButtonTitle = value; }
    QString soundName() const { return m_soundName; }
    void setSoundName(const QString &value) { m_soundName = value; }
    QImage contentImage() const { return m_contentImage; }
    void setContentImage(const QImage &value) { m_contentImage = value; }
    QVariantMap userInfo() const { return m_userInfo; }
    void setUserInfo(const QVariantMap &value) { m_userInfo = value; }
    Urgency urgency() const { return m_urgency; }
    void setUrgency(Urgency value) { m_urgency = value; }
    // An icon of the desktop's icon theme; the application's own icon
    // stands in where the theme has none of that name.
    QString iconName() const { return m_iconName; }
    void setIconName(const QString &value) { m_iconName = value; }
    // When to show it; null or past is now. Only the own windows wait for it.
    QDateTime deliveryDate() const { return m_deliveryDate; }
    void setDeliveryDate(const QDateTime &value) { m_deliveryDate = value; }

    // The notification as the desktop's notification service takes it. The
    // image and the delivery date stay behind; the sound is ours to play.
    PLDesktopNotification desktopNotification() const;

private:
    QString m_title;
    QString m_subtitle;
    QString m_informativeText;
    QString m_actionButtonTitle;
    bool m_hasActionButton = true;
    QString m_otherButtonTitle;
    QString m_soundName;
    QImage m_contentImage;
    QVariantMap m_userInfo;
    QDateTime m_deliveryDate;
    Urgency m_urgency = Urgency::Normal;
    QString m_iconName;
};
