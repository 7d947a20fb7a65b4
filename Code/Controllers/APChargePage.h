#pragma once

#include "APChargeHistory.h"

#include <QObject>
#include <memory>

class APChargeGraphView;
class APSnapshotCalculator;
class MWPopover;
class QLabel;
class QToolButton;
class QWidget;

// The "Charge" page of the power history window: the charge level of the
// last 24 hours or 7 days as a line, paged back like the bars, with a
// popover that tells the time and the level of the point under the pointer.
class APChargePage : public QObject
{
    Q_OBJECT

public:
    // `page` is an empty widget of the window that the page fills.
    APChargePage(QWidget *page, std::shared_ptr<APSnapshotCalculator> calculator, QObject *parent = nullptr);
    ~APChargePage() override;

    APChargeHistory::Span span() const { return m_span; }
    // Chooses 24 hours or 7 days the way the buttons do.
    void setSpan(APChargeHistory::Span span);
    // Asks for page `page` (0 the newest); the graph shows it when it comes.
    void load(int page);
    APDateRange range() const { return m_range; }
    bool hasPoints() const { return m_loaded; }

    APChargeGraphView *graphView() const { return m_graph; }
    QLabel *summaryLabel() const { return m_summary; }
    QToolButton *dayButton() const { return m_dayButton; }
    QToolButton *weekButton() const { return m_weekButton; }
    MWPopover *popover() const { return m_popover; }
    QLabel *popoverLabel() const { return m_popoverText; }

Q_SIGNALS:
    // The user picked the other span; the window goes back to page 0.
    void spanChanged();
    void pointsDidChange();

private:
    void showPopover(std::optional<qsizetype> index);

    std::shared_ptr<APSnapshotCalculator> m_calculator;
    QWidget *m_page = nullptr;
    QToolButton *m_dayButton = nullptr;
    QToolButton *m_weekButton = nullptr;
    QLabel *m_summary = nullptr;
    APChargeGraphView *m_graph = nullptr;
    MWPopover *m_popover = nullptr;
    QLabel *m_popoverText = nullptr;
    APChargeHistory::Span m_span = APChargeHistory::Day;
    APDateRange m_range;
    quint64 m_request = 0;
    bool m_loaded = false;
};
