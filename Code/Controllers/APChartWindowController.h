#pragma once

#include "APChartItem.h"
#include "APDateRange.h"
#include "APHistoryPage.h"
#include "MWStackedBarGraphDataSource.h"
#include "MWStackedBarGraphDelegate.h"
#include "MWTimeFormatter.h"
#include "MWWindowController.h"
#include "ui_APChartWindowController.h"

#include <QColor>
#include <QList>
#include <array>
#include <memory>
#include <optional>
#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END

class APChartPopoverViewController;
class APChargePage;
class APWearPage;
class APSnapshotCalculator;
class MWPopover;
class MWSegmentedButtons;
class PLAppearance;
class PLTimeZoneWatcher;

// The power history window: how long the computer ran on battery, charged
// and sat fully charged, by hour, day or month, one day, week, month or year
// at a time, paging back through the store. Every date and text comes from
// APHistoryPage, so the window shows what `Ampora --history` prints.
class APChartWindowController : public MWWindowController,
                                public MWStackedBarGraphDataSource,
                                public MWStackedBarGraphDelegate
{
    Q_OBJECT

public:
    using Layout = Ui::APChartWindowController;
    Layout ui;

    APChartWindowController();
    ~APChartWindowController() override;

    // The calculator to ask; set before the window loads. It may be shared
    // with (and outlive) the window, so that closing the window never waits
    // for a calculation. Without one the window makes its own, over no
    // store.
    void setSnapshotCalculator(std::shared_ptr<APSnapshotCalculator> calculator);
    // Whose light or dark scheme the window follows; set before the window
    // loads. Without one it follows the palette.
    void setAppearance(PLAppearance *appearance);
    // The open window reloads in the new zone after each change it reports.
    void setTimeZoneWatcher(PLTimeZoneWatcher *watcher);

    // Actions.
    void goBack();
    void goNext();
    void didChangeTimeControl();
    void refresh();

    // New date formatters in the current zone and locale, then reload.
    void fullReload();
    void reload();

    int page() const { return m_page; }
    // Paging stops at the page that holds the oldest record, and at the
    // present; the buttons say so by being disabled.
    bool canGoBack() const;
    bool canGoNext() const { return m_page > 0; }
    // The oldest record's date, once the store has told it; none for an
    // empty store.
    std::optional<QDateTime> firstRecordDate() const { return m_firstRecordDate; }
    // "Recording since …" while the history is younger than the page; empty otherwise.
    QString recordingSinceText() const;
    QLabel *recordingSinceLabel() const { return m_recordingSinceLabel; }
    std::optional<APHistoryPage::Segment> selectedSegment() const;
    // Selects a segment (none clears the selection) the way a click does.
    void selectSegment(std::optional<APHistoryPage::Segment> segment);
    std::optional<APDateRange> currentDateRange() const { return m_currentDateRange; }
    int currentSnapshotInterval() const;
    QList<APChartItem> results() const { return m_results; }
    // Whether the graph waits behind the loading indicator.
    bool isLoading() const;
    MWPopover *chartPopover() const { return m_chartPopover; }
    APChartPopoverViewController *popoverViewController() const { return m_popoverViewController.get(); }
    // The battery wear page, shown by the "Wear" segment in place of the bars.
    APWearPage *wearPage() const { return m_wearPage; }
    MWSegmentedButtons *segmentKeys() const { return m_segmentKeys; }
    bool isShowingWear() const;
    void showWear();
    // The charge level over time, shown by the "Charge" segment; it pages
    // back with the same buttons as the bars.
    APChargePage *chargePage() const { return m_chargePage; }
    bool isShowingCharge() const;
    void showCharge();

    // Graph data source.
    int numberOfBarsInBarGraph(MWStackedBarGraph *graph) override;
    QList<double> valuesForBarAtIndex(MWStackedBarGraph *graph, int index) override;
    std::optional<QColor> backgroundColorForBarAtIndex(MWStackedBarGraph *graph, int index) override;
    std::optional<QColor> foregroundColorForBarAtIndex(
        MWStackedBarGraph *graph, int index, int item) override;
    std::optional<QString> titleForBarAtIndex(MWStackedBarGraph *graph, int index) override;
    std::optional<double> animationDurationForBarAtIndex(MWStackedBarGraph *graph, int index) override;
    QString accessibleDescriptionForBarAtIndex(MWStackedBarGraph *graph, int index) override;
    // Graph delegate: handled one pass of the event loop later.
    void didHoverOverBarAtIndex(
        MWStackedBarGraph *graph, std::optional<int> barIndex, std::optional<int> valueIndex) override;

    // Segment colours by value index, and the empty part of a bar.
    static QColor colorForValueIndex(int index);
    static QColor barBackgroundColor(bool dark);

Q_SIGNALS:
    // After a page's results are shown.
    void resultsDidChange();
    // The window is about to close; the controller may be deleted later.
    void windowWillClose();
    // Ctrl+, was pressed: the preferences are wanted.
    void preferencesRequested();

protected:
    void windowDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void processResults(const QList<APChartItem> &items);
    void updateChartLabels();
    void updateDateRangeLabel();
    void updateTotalLabels();
    void updateDateFormat();
    void updateCurrentDateRange();
    void highlightLabelWithIndex(std::optional<int> valueIndex);
    void updateLabelValuesWithChartItem(const APChartItem &item);
    void updatePopoverTitleLabelWithChartItem(const APChartItem &item);
    void showPopoverForBar(std::optional<int> barIndex, std::optional<int> valueIndex);
    void setLoading(bool loading);
    void showUpdatingUntilTheStoreIsReady();
    void applyAppearance();
    void installKeyboardShortcuts();
    void updateWearVisibility();
    void updatePaging();
    void askForFirstRecordDate();
    bool isDark() const;

    std::shared_ptr<APSnapshotCalculator> m_snapshotCalculator;
    PLAppearance *m_appearance = nullptr;
    QList<APChartItem> m_results;
    MWTimeFormatter m_timeFormatter;
    std::unique_ptr<icu::SimpleDateFormat> m_dateFormatter;
    std::unique_ptr<icu::SimpleDateFormat> m_popoverLabelDateFormatter;
    int m_page = 0;
    bool m_firstRecordKnown = false;
    bool m_firstRecordDatePending = false;
    std::optional<QDateTime> m_firstRecordDate;
    QLabel *m_recordingSinceLabel = nullptr; // owned by the window
    std::optional<APDateRange> m_currentDateRange;
    bool m_segmentPressed = false;
    bool m_settingSegments = false;
    std::array<QColor, 3> m_colorsArray;
    // Only the newest request's results are shown; older ones are dropped.
    quint64 m_request = 0;
    bool m_answered = true;
    bool m_waitingForStoreUpdate = false;
    MWPopover *m_chartPopover = nullptr; // owned by the window
    std::unique_ptr<APChartPopoverViewController> m_popoverViewController;
    APWearPage *m_wearPage = nullptr; // a child of this controller
    MWSegmentedButtons *m_segmentKeys = nullptr; // a child of the segments' row
    APChargePage *m_chargePage = nullptr; // a child of this controller
};
