#pragma once

#include "MWViewController.h"
#include "ui_MWAboutViewController.h"

// The web pages the About pane links to. Empty addresses have no button.
struct MWAboutLinks
{
    QString support;
    QString facebook;
    QString twitter;
    QString website;

    // The project's own, fixed when it is built.
    static MWAboutLinks projectLinks();
};

// The "About" pane: name, version, a copyright line that always carries the
// current year, and buttons to the project's web pages.
class MWAboutViewController : public MWViewController
{
    Q_OBJECT

public:
    using Layout = Ui::MWAboutViewController;
    Layout ui;

    explicit MWAboutViewController(
        MWAboutLinks links = MWAboutLinks::projectLinks(), QObject *parent = nullptr);

    void mw_viewDidLoad() override;

    void setAppNameAndVersion();
    void setCopyright();
    static int year();
    // "CURRENT_YEAR", wherever it stands, becomes the year.
    static QString copyrightText(const QString &layoutText, int year);

    // Opens a web page in the default browser; anything but https is refused.
    static bool openURL(const QString &address);

private:
    MWAboutLinks m_links;
};
