/*
 * Turns the notification value into the record that the desktop notification service takes. The
 * title becomes the summary, and the subtitle and informative text join into the body. Buttons
 * become key and title pairs in the actions list. Hints carry the desktop entry, silence, urgency
 * and the icon.
 */
#include "MWUserNotification.h"

#include "PLBundle.h"
#include "PLIconTheme.h"

namespace {
// What the desktop's own notifications call their action button.
QString defaultActionButtonTitle()
{
    return QStringLiteral("Show");
}
} // namespace

PLDesktopNotification MWUserNotification::desktopNotification() const
{
    PLDesktopNotification notification;
    notification.appName = QStringLiteral("Ampora");
    notification.summary = m_title;
    QStringList bodyLines;
    if (!m_subtitle.isEmpty())
        bodyLines.append(m_subtitle);
    if (!m_informativeText.isEmpty())
        bodyLines.append(m_informativeText);
    // Empty parts are left out, so a notification with only informative text gets a one-line body
    // with no leading newline.
    notification.body = bodyLines.join(QLatin1Char('\n'));
    if (m_hasActionButton) {
        // Actions alternate key and title; the centre compares reported keys with
        // defaultActionKey, so the title here only labels the button.
        notification.actions << QLatin1String(defaultActionKey)
                             << (m_actionButtonTitle.isNull() ? defaultActionButtonTitle()
                                                              : m_actionButtonTitle);
    }
    if (!m_otherButtonTitle.isNull())
        notification.actions << QLatin1String(otherActionKey) << m_otherButtonTitle;
    notification.hints.insert(QStringLiteral("desktop-entry"), QLatin1String(PLBundle::appIdentifier));
    // We play the sound ourselves, from the user's choice of sounds.
    notification.hints.insert(QStringLiteral("suppress-sound"), true);
    notification.hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(m_urgency)));
    if (!m_iconName.isEmpty() && PLIconTheme::hasIcon(m_iconName))
        notification.appIcon = m_iconName;
    else
        notification.appIcon
            = PLBundle::pathForResource(QLatin1String(PLBundle::appIdentifier), QStringLiteral("svg"));
    return notification;
}
