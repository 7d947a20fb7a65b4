#pragma once

#include "APModule.h"
#include "APModuleContext.h"
#include "APProgressView.h"
#include "ui_APCurrentChargeModule.h"

// The charge in percent and in mAh over a bar coloured red, blue or green
// by level.
class APCurrentChargeModule : public APModule
{
    Q_OBJECT

public:
    using Layout = Ui::APCurrentChargeModule;
    Layout ui;

    explicit APCurrentChargeModule(const APModuleContext &context, QObject *parent = nullptr);
    ~APCurrentChargeModule() override;

    static APProgressView::FillColors fillColors();
    static QString chargeText(quint64 currentCharge, quint64 maxCharge);
    static QString levelText(double chargeLevel);

    void mw_viewDidLoad() override;
    void update() override;

private:
    APModuleContext m_context;
};
