#pragma once

#include "APStatusToolTip.h"

#include <QFont>
#include <QObject>
#include <functional>
#include <memory>

class APPreferencesWindowCommands;
class PLSingleInstance;
class PLStatusItemHost;
class STStatusItem;

// Ties the parts of the app together: starts them in order at launch, owns
// the status item and keeps its badge current, and follows the settings
// that change the badge and the taskbar presence.
class APAppDelegate : public QObject
{
    Q_OBJECT

public:
    using HostFactory = std::function<std::unique_ptr<PLStatusItemHost>()>;

    // Launches on the first turn of the event loop. When Ampora already runs
    // in this session, asks that instance to come forward and quits instead.
    explicit APAppDelegate(QObject *parent = nullptr);
    // For tests: no single-instance check, no automatic launch, the status
    // item shown through the given host.
    explicit APAppDelegate(HostFactory hostFactory, QObject *parent = nullptr);
    ~APAppDelegate() override;

    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();

    STStatusItem *statusItem() const { return m_statusItem.get(); }

    // The Preferences and About commands; the preferences window is made on
    // first use.
    void openPreferences(bool showGeneral);
    void openAbout();
    APPreferencesWindowCommands *preferencesWindowCommands();

    void setupCoreData();
    void makeStatusItemIfNeeded();
    void updateStatusItem();
    void showHideDockIcon();
    void addNotificationObservers();

    // The badge font: the desktop's font where its digits are all one
    // width, else its fixed-width font, at 12 points.
    static QFont badgeFont();
    // "57%, 02:05 remaining" and the like.
    static APStatusToolTip toolTip();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openPreferences();
    void reopen();
    void applyDockIconMode(QWidget *window, bool showInTaskbar);

    HostFactory m_hostFactory;
    std::unique_ptr<STStatusItem> m_statusItem;
    std::unique_ptr<PLSingleInstance> m_singleInstance;
    bool m_hasLaunched = false;
    bool m_observersAdded = false;
    std::unique_ptr<APPreferencesWindowCommands> m_preferencesWindowCommands;
};
