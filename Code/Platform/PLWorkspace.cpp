/*
 * Opens https pages and existing local files through the desktop's default handlers, logging a
 * warning and returning false for anything refused; openWebPage runs isWebPage first, so both
 * apply the same test to an address.
 */
#include "PLWorkspace.h"

#include "PLLogCategories.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

QString PLWorkspace::supportPage()
{
    return QStringLiteral(AMPORA_SUPPORT_URL);
}

QString PLWorkspace::webSite()
{
    return QStringLiteral(AMPORA_WEBSITE_URL);
}

bool PLWorkspace::isWebPage(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

bool PLWorkspace::openWebPage(const QString &address)
{
    if (!isWebPage(address)) {
        qCWarning(lcSystem).noquote()
            << QStringLiteral("Not opening \"%1\": only https pages are opened").arg(address);
        return false;
    }
    return QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

bool PLWorkspace::openFile(const QString &path)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile()) {
        qCWarning(lcSystem).noquote() << QStringLiteral("Not opening \"%1\": no such file").arg(path);
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}
