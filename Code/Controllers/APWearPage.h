#pragma once

#include "APWearCalculator.h"

#include <QObject>
#include <memory>

class APSnapshotCalculator;
class APWearGraphView;
class MWPopover;
class QLabel;
class QWidget;

// The "Wear" page of the power history window: the current battery's health
// month by month with its forecast, asked of the shared calculator each time
// the page is shown, and a popover with the figures of the month under the
// pointer.
class APWearPage : public QObject
{
    Q_OBJECT

public:
    // `page` is an empty widget of the window that the page fills.
    APWearPage(QWidget *page, std::shared_ptr<APSnapshotCalculator> calculator, QObject *parent = nullptr);
    ~APWearPage() override;

    // Asks for a new report; the graph shows it when it comes.
    void reload();
    // Shown when the calculation answered.
    const APWearReport &report() const;
    bool hasReport() const { return m_hasReport; }
    APWearGraphView *graphView() const { return m_graph; }
    QLabel *summaryLabel() const { return m_summary; }
    MWPopover *popover() const { return m_popover; }

    static double thresholdPercent();

Q_SIGNALS:
    void reportDidChange();

private:
    void showPopover(std::optional<qsizetype> index);

    std::shared_ptr<APSnapshotCalculator> m_calculator;
    QWidget *m_page = nullptr;
    QLabel *m_summary = nullptr;
    APWearGraphView *m_graph = nullptr;
    MWPopover *m_popover = nullptr;
    QLabel *m_popoverText = nullptr;
    quint64 m_request = 0;
    bool m_hasReport = false;
};
