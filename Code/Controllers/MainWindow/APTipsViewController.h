#pragma once

#include "MWViewController.h"
#include "ui_APTipsViewController.h"

// The page of tips that the main window shows in place of its modules.
class APTipsViewController : public MWViewController
{
    Q_OBJECT

public:
    using Layout = Ui::APTipsViewController;
    Layout ui {};

    explicit APTipsViewController(QObject *parent = nullptr);
    ~APTipsViewController() override;

    // The tips text, laid out in the page; asking for it loads the page.
    QString text();

    void mw_viewDidLoad() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followPalette();
    void sayDoubleClick();
};
