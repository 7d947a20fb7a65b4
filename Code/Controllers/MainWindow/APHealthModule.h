#pragma once

#include "APProgressView.h"
#include "APTableModule.h"
#include "ui_APHealthModule.h"

#include <optional>

// The battery's health: full-charge capacity over design capacity, as a
// bar and a table.
class APHealthModule : public APTableModule
{
    Q_OBJECT

public:
    using Layout = Ui::APHealthModule;
    Layout ui;

    explicit APHealthModule(const APModuleContext &context, QObject *parent = nullptr);
    ~APHealthModule() override;

    static APProgressView::FillColors fillColors();
    // "87%", or none when the design capacity is unknown (then the health
    // cannot be known either).
    static std::optional<QString> healthText(double health, quint64 designCapacity);
    static QStringList rowLabels();
    // With the "Battery care" row, for a battery whose firmware has a charge limit.
    static QStringList rowLabels(bool withBatteryCare);

    void mw_viewDidLoad() override;
    void update() override;

private:
    // Decided when the view loads: the firmware's settings do not come and go.
    bool m_showsBatteryCare = false;
};
