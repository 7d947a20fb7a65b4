#include "MWAboutViewController.h"

#include "PLBundle.h"
#include "PLClock.h"
#include "PLLogCategories.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QUrl>

MWAboutLinks MWAboutLinks::projectLinks()
{
    return {QStringLiteral(AMPORA_SUPPORT_URL), QStringLiteral(AMPORA_FACEBOOK_URL),
        QStringLiteral(AMPORA_TWITTER_URL), QStringLiteral(AMPORA_WEBSITE_URL)};
}

MWAboutViewController::MWAboutViewController(MWAboutLinks links, QObject *parent)
    : MWViewController(parent)
    , m_links(std::move(links))
{ }

void MWAboutViewController::mw_viewDidLoad()
{
    const QString iconPath
        = PLBundle::pathForResource(QStringLiteral("org.ampora.Ampora"), QStringLiteral("svg"));
    // The icon is optional: with no resource found, the label keeps what the layout gave it. The
    // pixmap is asked for at the label's device pixel ratio so it stays sharp on high-density
    // screens.
    if (!iconPath.isEmpty())
        ui.appIconLabel->setPixmap(
            QIcon(iconPath).pixmap(QSize(96, 96), ui.appIconLabel->devicePixelRatioF()));
    setAppNameAndVersion();
    setCopyright();

    const std::pair<QPushButton *, QString> buttons[] = {
        {ui.faqButton, m_links.support},
        {ui.fanButton, m_links.facebook},
        {ui.twitterButton, m_links.twitter},
        {ui.websiteButton, m_links.website},
    };
    for (const auto &[button, address] : buttons) {
        button->setVisible(!address.isEmpty());
        button->setToolTip(address);
        // The address is captured by value, so each button keeps its own copy after the array is
        // gone.
        connect(button, &QPushButton::clicked, this, [address] { openURL(address); });
    }
}

void MWAboutViewController::setAppNameAndVersion()
{
    const QString name = QCoreApplication::applicationName();
    const QString version = QCoreApplication::applicationVersion();
    ui.appNameLabel->setText(name.isEmpty() ? QStringLiteral("Ampora") : name);
    ui.appVersionLabel->setText(
        QStringLiteral("Version %1").arg(version.isEmpty() ? QStringLiteral(AMPORA_VERSION) : version));
}

void MWAboutViewController::setCopyright()
{
    // The label's layout text is the template, so a second call finds no placeholder left and
    // keeps the year of the first.
    ui.copyrightLabel->setText(copyrightText(ui.copyrightLabel->text(), year()));
}

int MWAboutViewController::year()
{
    // QDate counts in the Gregorian calendar.
    return PLClock::now().toLocalTime().date().year();
}

QString MWAboutViewController::copyrightText(const QString &layoutText, int year)
{
    // Every occurrence is replaced, and text without the placeholder comes back unchanged; the
    // copy is needed because replace changes the string it is called on.
    return QString(layoutText).replace(QStringLiteral("CURRENT_YEAR"), QString::number(year));
}

bool MWAboutViewController::openURL(const QString &address)
{
    // StrictMode rejects malformed input instead of repairing it; an address such as "https:page"
    // still fails, since it has no host.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        qCWarning(lcWindow).noquote()
            << QStringLiteral("Not opening %1: only https pages are opened").arg(address);
        return false;
    }
    return QDesktopServices::openUrl(url);
}

#include "moc_MWAboutViewController.cpp"
