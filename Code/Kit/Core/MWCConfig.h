#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

// What the application tells MWCore at launch. Only appRunsAtLogin changes
// later; the welcome window's switch follows it.
class MWCConfig : public QObject
{
    Q_OBJECT

public:
    explicit MWCConfig(QObject *parent = nullptr);

    bool showsRunAtLoginButton() const { return m_showsRunAtLoginButton; }
    void setShowsRunAtLoginButton(bool shows) { m_showsRunAtLoginButton = shows; }
    bool appRunsAtLogin() const { return m_appRunsAtLogin; }
    void setAppRunsAtLogin(bool runs);
    // Where rating the app leads: there is no app store on Linux, so the
    // project's web page when one is known; empty hides the command.
    QUrl ratingPage() const { return m_ratingPage; }
    void setRatingPage(const QUrl &page) { m_ratingPage = page; }

Q_SIGNALS:
    void appRunsAtLoginChanged(bool runs);

private:
    bool m_showsRunAtLoginButton = true;
    bool m_appRunsAtLogin = false;
    QUrl m_ratingPage;
};
