/*
 * Runs the power history window. A segmented row picks day, week, month or year bars, the wear
 * page or the charge page, and m_page counts pages back from 0, the newest. The controller is the
 * stacked bar graph's data source and delegate, serving m_results filled from the snapshot
 * calculator. Each reload bumps m_request, so only the latest answer is drawn; a loading indicator
 * appears only when an answer is slow, and a store still being brought up to date is waited for.
 * The date of the first record, asked once it exists, limits paging back and feeds the "Recording
 * since" line. Palettes and style sheets are rebuilt whenever the dark mode or the desktop palette
 * changes.
 */
#include "APChartWindowController.h"

#include "APChargeGraphView.h"
#include "APChargePage.h"
#include "APChartPopoverViewController.h"
#include "APIcu.h"
#include "APSnapshotCalculator.h"
#include "APWearGraphView.h"
#include "APWearPage.h"
#include "MWButton.h"
#include "MWMavericksButtonCell.h"
#include "MWPopover.h"
#include "MWSegmentedButtons.h"
#include "MWStackedBarGraph.h"
#include "PLAppearance.h"
#include "PLClock.h"
#include "PLTimeZoneWatcher.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QLabel>
#include <QShortcut>
#include <QTimer>
#include <unicode/datefmt.h>
#include <unicode/locid.h>

namespace {

// How long a calculation may take before the graph gives way to the
// loading indicator: a fast page never flashes it.
constexpr int kLoadingIndicatorDelayMs = 200;
// Pixel size of the hover popover's labels; the title, and the value under the pointer, are set in
// bold.
constexpr int kDetailFontPixels = 12;
// Bar i grows in this share of the graph's duration times i: a wave from
// left to right. The single-precision value is the one meant.
constexpr double kGrowthStagger = double(0.15f);

// Indexes 0, 1 and 2 follow the order of a bar's values and of the totals; any other index gets
// the last caption.
QString detailCaption(int index)
{
    switch (index) {
    case 0:
        return QStringLiteral("On Battery");
    case 1:
        return QStringLiteral("Charging");
    default:
        return QStringLiteral("Fully Charged");
    }
}

// The desktop palette is kept when its window colour agrees with the scheme asked for, a lightness
// below 128 counting as dark. Example: a window lightness of 240 with dark asked for disagrees, so
// a plain dark palette is built instead.
QPalette paletteFor(bool dark)
{
    const QPalette desktop = QApplication::palette();
    if ((desktop.color(QPalette::Window).lightness() < 128) == dark)
        return desktop;
    // The desktop's palette says otherwise than its colour scheme; use a
    // plain palette of the scheme's lightness so text always contrasts.
    const QColor window = dark ? QColor(0x2b, 0x2b, 0x2b) : QColor(0xf2, 0xf2, 0xf2);
    const QColor text = dark ? QColor(0xf0, 0xf0, 0xf0) : QColor(0x1d, 0x1d, 0x1d);
    const QColor base = dark ? QColor(0x1f, 0x1f, 0x1f) : QColor(0xff, 0xff, 0xff);
    const QColor button = dark ? QColor(0x3a, 0x3a, 0x3a) : QColor(0xe4, 0xe4, 0xe4);
    // This constructor derives the remaining roles from the button and window colours; the lines
    // below then override the text and other roles.
    QPalette palette(button, window);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
             QPalette::ToolTipText, QPalette::BrightText})
        palette.setColor(role, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, dark ? QColor(0x9a, 0x9a, 0x9a) : QColor(0x70, 0x70, 0x70));
    const QColor disabled = dark ? QColor(0x80, 0x80, 0x80) : QColor(0x90, 0x90, 0x90);
    // Disabled text is greyed the same way in both schemes.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}

QFont detailFont(bool bold)
{
    QFont font = QApplication::font();
    font.setPixelSize(kDetailFontPixels);
    font.setBold(bold);
    return font;
}

} // namespace

// The three colours, in the order of a bar's values, are fixed for the controller's life.
APChartWindowController::APChartWindowController()
    : m_colorsArray {colorForValueIndex(0), colorForValueIndex(1), colorForValueIndex(2)}
{ }

// The graph is detached so it keeps no pointer to this controller once the controller is gone; it
// exists only once the window has loaded.
APChartWindowController::~APChartWindowController()
{
    if (m_snapshotCalculator)
        m_snapshotCalculator->cancelRequests(this);
    if (isWindowLoaded()) {
        ui.graphView->setDataSource(nullptr);
        ui.graphView->setDelegate(nullptr);
    }
}

void APChartWindowController::setSnapshotCalculator(std::shared_ptr<APSnapshotCalculator> calculator)
{
    m_snapshotCalculator = std::move(calculator);
}

void APChartWindowController::setAppearance(PLAppearance *appearance)
{
    m_appearance = appearance;
}

void APChartWindowController::setTimeZoneWatcher(PLTimeZoneWatcher *watcher)
{
    // Without a watcher, a change of time zone does not redraw the window.
    if (!watcher)
        return;
    // A new zone shifts dates and ranges, so the formatters are rebuilt; before the window loads,
    // there is nothing to redraw.
    connect(watcher, &PLTimeZoneWatcher::timeZoneDidChange, this, [this] {
        if (isWindowLoaded())
            fullReload();
    });
}

// Index 0 is the on-battery colour, 1 charging, and any other index fully charged, matching
// detailCaption.
QColor APChartWindowController::colorForValueIndex(int index)
{
    switch (index) {
    case 0:
        return QColor::fromRgbF(0.9059f, 0.298f, 0.2353f);
    case 1:
        return QColor::fromRgbF(1.0f, 0.8f, 0.0f);
    default:
        return QColor::fromRgbF(0.298f, 0.851f, 0.3922f);
    }
}

QColor APChartWindowController::barBackgroundColor(bool dark)
{
    // The light grey of an empty bar would glare on a dark window.
    return dark ? QColor::fromRgbF(0.24f, 0.24f, 0.245f) : QColor::fromRgbF(0.9216f, 0.9176f, 0.9098f);
}

void APChartWindowController::windowDidLoad()
{
    QWidget *window = this->window();
    // The filter receives the window's close, locale and palette events.
    window->installEventFilter(this);

    ui.graphView->setShowsLabels(true);
    ui.graphView->setBarMargin(5);
    ui.graphView->setMaxValuePadding(0);
    ui.graphView->setDataSource(this);
    ui.graphView->setDelegate(this);

    // Everything below, and reload, uses the calculator without a null check, so one is made here
    // when none was set.
    if (!m_snapshotCalculator)
        m_snapshotCalculator = std::make_shared<APSnapshotCalculator>(nullptr);

    auto *segments = new QButtonGroup(window);
    segments->setExclusive(true);
    // Day to year use their segment values as ids; wear and charge are added without one, so the
    // group gives them ids of its own.
    segments->addButton(ui.daySegment, APHistoryPage::Day);
    segments->addButton(ui.weekSegment, APHistoryPage::Week);
    segments->addButton(ui.monthSegment, APHistoryPage::Month);
    segments->addButton(ui.yearSegment, APHistoryPage::Year);
    segments->addButton(ui.wearSegment);
    segments->addButton(ui.chargeSegment);
    connect(segments, &QButtonGroup::idClicked, this, [this] { didChangeTimeControl(); });
    // Assistive technology toggles a segment without clicking it: that
    // change must switch the page as a click does. A click (pressed, then
    // toggled, then released and clicked) is handled above.
    connect(segments, &QButtonGroup::idPressed, this, [this] { m_segmentPressed = true; });
    connect(segments, &QButtonGroup::idReleased, this, [this] { m_segmentPressed = false; });
    // Toggles caused by code set m_settingSegments, and those callers call didChangeTimeControl
    // once themselves. A toggle without a press is taken as a change made by assistive technology.
    connect(segments, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked && !m_segmentPressed && !m_settingSegments)
            didChangeTimeControl();
    });
    ui.prevButton->setTag(0);
    ui.nextButton->setTag(1);
    for (MWButton *button : {ui.prevButton, ui.nextButton}) {
        button->setBordered(true);
        button->setShowsCursor(true);
        button->setFocusPolicy(Qt::TabFocus);
        button->setCell(
            std::make_unique<MWMavericksButtonCell>(MWMavericksButtonCell::TexturedRoundedBezelStyle));
    }
    connect(ui.prevButton, &QAbstractButton::clicked, this, [this] { goBack(); });
    connect(ui.nextButton, &QAbstractButton::clicked, this, [this] { goNext(); });
    installKeyboardShortcuts();

    QFont rangeFont = ui.dateRangeLabel->font();
    rangeFont.setBold(true);
    ui.dateRangeLabel->setFont(rangeFont);
    QLabel *const totals[] = {ui.totalBatteryLabel, ui.totalChargingLabel, ui.totalChargedLabel};
    for (QLabel *total : totals) {
        QFont font = total->font();
        font.setBold(true);
        total->setFont(font);
    }

    // Stays hidden until recordingSinceText has something to say; it is placed third in the
    // window's layout.
    m_recordingSinceLabel = new QLabel(window);
    m_recordingSinceLabel->setAlignment(Qt::AlignCenter);
    m_recordingSinceLabel->setForegroundRole(QPalette::PlaceholderText);
    m_recordingSinceLabel->hide();
    ui.windowLayout->insertWidget(2, m_recordingSinceLabel);

    // Both pages share the calculator, and so share its request cancelling by context.
    m_wearPage = new APWearPage(ui.wearPage, m_snapshotCalculator, this);
    m_chargePage = new APChargePage(ui.chargePage, m_snapshotCalculator, this);
    // A new span starts again at the newest page.
    connect(m_chargePage, &APChargePage::spanChanged, this, [this] {
        m_page = 0;
        reload();
    });
    // The charge page's range label depends on its points, so it is refreshed whenever new points
    // arrive.
    connect(m_chargePage, &APChargePage::pointsDidChange, this, [this] { updateDateRangeLabel(); });
    m_popoverViewController = MWViewController::controller<APChartPopoverViewController>();
    m_chartPopover = new MWPopover(window);
    m_chartPopover->setContentView(m_popoverViewController->view());
    m_popoverViewController->setWindow(m_chartPopover);
    m_popoverViewController->ui.detailTitleLabel->setFont(detailFont(true));
    m_popoverViewController->ui.nodataTitleLabel->setFont(detailFont(true));
    // With no index, all three detail labels start in the plain font.
    highlightLabelWithIndex(std::nullopt);

    if (m_appearance)
        connect(m_appearance, &PLAppearance::darkModeChanged, this, [this] { applyAppearance(); });
    // Colours are set before the first reload draws the bars.
    applyAppearance();

    // Builds the formatters and loads the first page.
    fullReload();
}

void APChartWindowController::installKeyboardShortcuts()
{
    QWidget *window = this->window();
    // Each shortcut belongs to this window.
    auto shortcut = [this, window](const QKeySequence &keys, std::function<void()> action) {
        auto *item = new QShortcut(keys, window);
        connect(item, &QShortcut::activated, this, std::move(action));
    };
    // The wear page has no pages: there the arrows move between months.
    shortcut(QKeySequence(Qt::Key_Left), [this] {
        if (isShowingWear())
            m_wearPage->graphView()->moveHighlight(-1);
        else
            goBack();
    });
    shortcut(QKeySequence(Qt::Key_Right), [this] {
        if (isShowingWear())
            m_wearPage->graphView()->moveHighlight(1);
        else
            goNext();
    });
    // Closing goes through the Close case of eventFilter, which hides the popover and announces
    // the close.
    shortcut(QKeySequence(Qt::Key_Escape), [window] { window->close(); });
    // As in the main window, so that the keyboard reaches the preferences
    // from every window of the program.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), [this] { Q_EMIT preferencesRequested(); });
    // The segments are one stop for Tab, with the arrows between them, and
    // Ctrl+1… (and 1…) choose them in their order on screen.
    m_segmentKeys = new MWSegmentedButtons(ui.timeControl);
}

// The event is always passed on to the base class afterwards, so nothing is consumed here.
bool APChartWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (isWindowLoaded() && watched == window()) {
        switch (event->type()) {
        case QEvent::Close:
            if (m_chartPopover)
                m_chartPopover->hide();
            Q_EMIT windowWillClose();
            break;
        case QEvent::LocaleChange:
            // Formatters follow the locale, so they are rebuilt.
            fullReload();
            break;
        case QEvent::ApplicationPaletteChange:
            applyAppearance();
            break;
        default:
            break;
        }
    }
    return MWWindowController::eventFilter(watched, event);
}

// Empty before the window loads, and while wear or charge is chosen.
std::optional<APHistoryPage::Segment> APChartWindowController::selectedSegment() const
{
    if (!isWindowLoaded())
        return std::nullopt;
    if (ui.daySegment->isChecked())
        return APHistoryPage::Day;
    if (ui.weekSegment->isChecked())
        return APHistoryPage::Week;
    if (ui.monthSegment->isChecked())
        return APHistoryPage::Month;
    if (ui.yearSegment->isChecked())
        return APHistoryPage::Year;
    return std::nullopt;
}

void APChartWindowController::selectSegment(std::optional<APHistoryPage::Segment> segment)
{
    // Called only for its effect: the ui used below must be set up.
    window();
    QToolButton *const buttons[] = {ui.daySegment, ui.weekSegment, ui.monthSegment, ui.yearSegment};
    auto *group = ui.daySegment->group();
    m_settingSegments = true;
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while
    // every segment is set, letting an empty segment leave none checked. The flag keeps each
    // toggle from reloading; one reload follows at the end.
    group->setExclusive(false);
    for (int i = 0; i < 4; ++i)
        buttons[i]->setChecked(segment && int(*segment) == i);
    ui.wearSegment->setChecked(false);
    ui.chargeSegment->setChecked(false);
    group->setExclusive(true);
    m_settingSegments = false;
    didChangeTimeControl();
}

void APChartWindowController::goBack()
{
    if (!canGoBack())
        return;
    // Older pages have higher numbers.
    ++m_page;
    reload();
}

bool APChartWindowController::canGoBack() const
{
    // For the charge page, the next older page must end after the first record. Example: if that
    // page would end at 08:00 and recording began at 09:00, paging back stops.
    if (isShowingCharge()) {
        if (!m_firstRecordKnown)
            return true;
        return m_firstRecordDate
            && APChargeHistory::dateRange(m_chargePage->span(), m_page + 1, PLClock::now()).endDate()
            > *m_firstRecordDate;
    }
    const std::optional<APHistoryPage::Segment> segment = selectedSegment();
    if (!segment)
        return false;
    // Until the store has answered, paging is not held back.
    if (!m_firstRecordKnown)
        return true;
    if (!m_firstRecordDate)
        return false; // nothing recorded yet: there is no page before this one
    // For the bars, a page whose end equals the first record still counts.
    return APHistoryPage::dateRange(*segment, m_page + 1).endDate() >= *m_firstRecordDate;
}

QString APChartWindowController::recordingSinceText() const
{
    if (isShowingCharge())
        return QString();
    // Text appears only when recording began after the page's start, that is, when the page is
    // partly empty.
    if (!m_firstRecordDate || !m_currentDateRange || *m_firstRecordDate <= m_currentDateRange->startDate())
        return QString();
    UErrorCode status = U_ZERO_ERROR;
    // A medium date with a short time, in the default locale.
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(
        icu::DateFormat::kMedium, icu::DateFormat::kShort, icu::Locale::getDefault()));
    if (!format || U_FAILURE(status))
        return QString();
    icu::UnicodeString text;
    format->format(APIcu::toUDate(*m_firstRecordDate), text);
    return QStringLiteral("Recording since %1").arg(APIcu::fromUnicode(text));
}

void APChartWindowController::askForFirstRecordDate()
{
    // Once it is known it stays; while the store is empty it is asked again
    // with each page, as recording may have begun meanwhile. One question at
    // a time, under a context of its own so that paging never cancels it.
    if (m_firstRecordDate || m_firstRecordDatePending || !m_recordingSinceLabel)
        return;
    // Cleared in the callback, so only one question is ever in flight.
    m_firstRecordDatePending = true;
    // The context is the label rather than this, so cancelRequests(this) in reload leaves the
    // question alive. The answer is in seconds: 1.7e9 becomes 1.7e12 milliseconds.
    m_snapshotCalculator->calculateFirstDate(m_recordingSinceLabel, [this](std::optional<double> date) {
        m_firstRecordDatePending = false;
        // Known even when empty: with nothing recorded, canGoBack then refuses.
        m_firstRecordKnown = true;
        m_firstRecordDate
            = date ? std::optional(QDateTime::fromMSecsSinceEpoch(qint64(*date * 1000.0))) : std::nullopt;
        updatePaging();
    });
}

void APChartWindowController::updatePaging()
{
    // The label is made in windowDidLoad; before then there is nothing to update.
    if (!isWindowLoaded() || !m_recordingSinceLabel)
        return;
    // Disabled rather than hidden: the row keeps its shape, and the
    // buttons say where the history ends.
    ui.prevButton->setEnabled(canGoBack());
    ui.nextButton->setEnabled(canGoNext());
    const QString since = recordingSinceText();
    m_recordingSinceLabel->setText(since);
    // The wear page has no pages, so the line is hidden there.
    m_recordingSinceLabel->setVisible(!since.isEmpty() && !isShowingWear());
}

void APChartWindowController::goNext()
{
    // Page 0 is the newest; there is nothing after it.
    if (m_page <= 0)
        return;
    --m_page;
    reload();
}

void APChartWindowController::didChangeTimeControl()
{
    // Any change of segment starts again at the newest page.
    m_page = 0;
    updateWearVisibility();
    reload();
}

bool APChartWindowController::isShowingWear() const
{
    return isWindowLoaded() && ui.wearSegment->isChecked();
}

bool APChartWindowController::isShowingCharge() const
{
    return isWindowLoaded() && ui.chargeSegment->isChecked();
}

void APChartWindowController::showCharge()
{
    window();
    m_settingSegments = true;
    ui.chargeSegment->setChecked(true);
    m_settingSegments = false;
    didChangeTimeControl();
}

void APChartWindowController::showWear()
{
    window();
    m_settingSegments = true;
    ui.wearSegment->setChecked(true);
    m_settingSegments = false;
    didChangeTimeControl();
}

void APChartWindowController::updateWearVisibility()
{
    const bool wear = isShowingWear();
    const bool charge = isShowingCharge();
    // The bars, their paging and their totals make way for the wear page;
    // the charge page keeps the paging.
    for (QLayout *layout :
        {static_cast<QLayout *>(ui.navigationLayout), static_cast<QLayout *>(ui.totalsLayout)}) {
        // Paging stays for the charge page; the totals show only with the bars.
        const bool shown = layout == ui.navigationLayout ? !wear : !wear && !charge;
        // Nested layouts are walked breadth first, and every widget found takes the same
        // visibility.
        QList<QLayout *> pending {layout};
        while (!pending.isEmpty()) {
            QLayout *current = pending.takeFirst();
            for (int i = 0; i < current->count(); ++i) {
                QLayoutItem *item = current->itemAt(i);
                if (QWidget *widget = item->widget())
                    widget->setVisible(shown);
                else if (QLayout *inner = item->layout())
                    pending.append(inner);
            }
        }
    }
    ui.chartArea->setVisible(!wear && !charge);
    ui.wearPage->setVisible(wear);
    ui.chargePage->setVisible(charge);
    // Each page's popover is hidden when its page is not on show.
    if (!charge && m_chargePage)
        m_chargePage->popover()->hide();
    if (charge && m_chartPopover)
        m_chartPopover->hide();
    updatePaging();
    if (wear) {
        if (m_chartPopover)
            m_chartPopover->hide();
        // Wear is reloaded on each switch to it.
        m_wearPage->reload();
    } else if (m_wearPage) {
        m_wearPage->popover()->hide();
    }
}

void APChartWindowController::refresh()
{
    // Keeps the formatters, unlike fullReload.
    reload();
}

void APChartWindowController::fullReload()
{
    // Made with the month pattern; reload's updateDateFormat then applies the segment's own
    // pattern.
    m_dateFormatter = APIcu::makeFormatter(APHistoryPage::barTitleFormat(APHistoryPage::Month));
    // A clone, so that the popover's pattern can change without touching the bar titles.
    m_popoverLabelDateFormatter.reset(m_dateFormatter ? m_dateFormatter->clone() : nullptr);
    reload();
}

void APChartWindowController::reload()
{
    window();
    if (isShowingCharge()) {
        // The bars' requests are outdated; the charge page asks on its own.
        ++m_request;
        m_answered = true;
        m_snapshotCalculator->cancelRequests(this);
        setLoading(false);
        // Without a bar range, recordingSinceText stays empty.
        m_currentDateRange.reset();
        m_chargePage->load(m_page);
        updateDateRangeLabel();
        askForFirstRecordDate();
        updatePaging();
        return;
    }
    updateDateFormat();
    updateCurrentDateRange();
    const quint64 request = ++m_request;
    m_answered = false;
    // Pages asked for and not started yet are outdated by this one.
    m_snapshotCalculator->cancelRequests(this);
    // Nothing is asked of the store until its update is done.
    if (m_snapshotCalculator->isStoreUpdating()) {
        showUpdatingUntilTheStoreIsReady();
        return;
    }
    // With wear chosen, the range is empty and the week's interval is used.
    m_snapshotCalculator->calculateWithDateRange(m_currentDateRange, currentSnapshotInterval(), this,
        [this, request](const QList<APChartItem> &items) {
            if (request != m_request)
                return;
            m_answered = true;
            processResults(items);
        });
    askForFirstRecordDate();
    updatePaging();
    // Example: an answer after 150 ms sets m_answered first, so no indicator appears. After 300
    // ms, the indicator shows at 200 ms and processResults hides it.
    QTimer::singleShot(kLoadingIndicatorDelayMs, this, [this, request] {
        if (request == m_request && !m_answered)
            setLoading(true);
    });
}

// An older store is brought to the current schema when the app starts;
// until then every page would look empty, as if nothing had been recorded.
void APChartWindowController::showUpdatingUntilTheStoreIsReady()
{
    setLoading(true);
    ui.updatingLabel->show();
    updateDateRangeLabel();
    updatePaging();
    // Only one wait is registered; later reloads meanwhile just refresh the labels and the paging.
    if (m_waitingForStoreUpdate)
        return;
    m_waitingForStoreUpdate = true;
    m_snapshotCalculator->whenStoreUpdated(this, [this] {
        m_waitingForStoreUpdate = false;
        reload();
        // The wear page, if it was chosen meanwhile, read the store too early.
        if (isShowingWear())
            m_wearPage->reload();
    });
}

int APChartWindowController::currentSnapshotInterval() const
{
    const std::optional<APHistoryPage::Segment> segment = selectedSegment();
    // The week's interval is the fallback when no bar segment is chosen.
    return segment ? APHistoryPage::snapshotInterval(*segment)
                   : APHistoryPage::snapshotInterval(APHistoryPage::Week);
}

void APChartWindowController::updateDateFormat()
{
    const std::optional<APHistoryPage::Segment> segment = selectedSegment();
    if (m_dateFormatter)
        m_dateFormatter->applyPattern(
            APIcu::toUnicode(APHistoryPage::barTitleFormat(segment.value_or(APHistoryPage::Week))));
}

void APChartWindowController::updateCurrentDateRange()
{
    const std::optional<APHistoryPage::Segment> segment = selectedSegment();
    // Empty for wear or charge, which the label and the paging treat as no bar range.
    m_currentDateRange = segment ? std::optional(APHistoryPage::dateRange(*segment, m_page)) : std::nullopt;
}

void APChartWindowController::processResults(const QList<APChartItem> &items)
{
    m_results = items;
    // An open popover would describe a bar from the old results.
    if (m_chartPopover)
        m_chartPopover->hide();
    // An hour's bar is measured against the hour and a day's against the
    // day, with a light scale: four minutes on battery must not fill the
    // whole bar. Months and years keep the tallest bar as their top.
    const std::optional<APHistoryPage::Segment> segment = selectedSegment();
    if (segment == APHistoryPage::Day) {
        ui.graphView->setMinimumScaleTop(3600);
        // Marks at half an hour and an hour, in seconds, drawn on the day's scale.
        ui.graphView->setScaleMarks({{1800, QStringLiteral("30m")}, {3600, QStringLiteral("1h")}});
    } else if (segment == APHistoryPage::Week) {
        ui.graphView->setMinimumScaleTop(86400);
        ui.graphView->setScaleMarks({{21600, QStringLiteral("6h")}, {43200, QStringLiteral("12h")},
            {64800, QStringLiteral("18h")}, {86400, QStringLiteral("24h")}});
    } else {
        ui.graphView->setMinimumScaleTop(0);
        ui.graphView->setScaleMarks({});
    }
    ui.graphView->reload();
    setLoading(false);
    updateChartLabels();
    Q_EMIT resultsDidChange();
}

bool APChartWindowController::isLoading() const
{
    return isWindowLoaded() && !ui.loadingIndicator->isHidden();
}

// The graph and the loading panel take turns. The updating label, shown by
// showUpdatingUntilTheStoreIsReady after this call, is hidden when loading ends.
void APChartWindowController::setLoading(bool loading)
{
    ui.graphView->setHidden(loading);
    ui.loadingPanel->setHidden(!loading);
    ui.loadingIndicator->setHidden(!loading);
    if (!loading)
        ui.updatingLabel->hide();
}

void APChartWindowController::updateChartLabels()
{
    updateDateRangeLabel();
    updateTotalLabels();
}

void APChartWindowController::updateDateRangeLabel()
{
    if (isShowingCharge()) {
        ui.dateRangeLabel->setText(APChargeHistory::rangeLabel(m_chargePage->range()));
        return;
    }
    ui.dateRangeLabel->setText(APHistoryPage::dateRangeLabel(m_currentDateRange, selectedSegment()));
}

void APChartWindowController::updateTotalLabels()
{
    // The three texts follow the value order: on battery, charging, fully charged.
    const std::array<QString, 3> texts = APHistoryPage::totalTexts(m_results);
    ui.totalBatteryLabel->setText(texts[0]);
    ui.totalChargingLabel->setText(texts[1]);
    ui.totalChargedLabel->setText(texts[2]);
    ui.totalBatteryLabel->setAccessibleDescription(detailCaption(0) + QStringLiteral(": ") + texts[0]);
    ui.totalChargingLabel->setAccessibleDescription(detailCaption(1) + QStringLiteral(": ") + texts[1]);
    ui.totalChargedLabel->setAccessibleDescription(detailCaption(2) + QStringLiteral(": ") + texts[2]);
}

int APChartWindowController::numberOfBarsInBarGraph(MWStackedBarGraph *)
{
    return int(m_results.size());
}

QList<double> APChartWindowController::valuesForBarAtIndex(MWStackedBarGraph *, int index)
{
    // An index outside the results gives an empty list.
    return index >= 0 && index < m_results.size() ? m_results.at(index).values() : QList<double>();
}

std::optional<QColor> APChartWindowController::backgroundColorForBarAtIndex(MWStackedBarGraph *, int)
{
    // Every bar gets the same background, following the scheme.
    return barBackgroundColor(isDark());
}

std::optional<QColor> APChartWindowController::foregroundColorForBarAtIndex(
    MWStackedBarGraph *, int, int item)
{
    // Only value indexes 0 to 2 have a colour.
    if (item < 0 || item >= int(m_colorsArray.size()))
        return std::nullopt;
    return m_colorsArray.at(size_t(item));
}

std::optional<QString> APChartWindowController::titleForBarAtIndex(MWStackedBarGraph *, int index)
{
    // Without a formatter, for example when fullReload could not make one, bars have no titles.
    if (index < 0 || index >= m_results.size() || !m_dateFormatter)
        return std::nullopt;
    return APIcu::format(*m_dateFormatter, m_results.at(index).date());
}

std::optional<double> APChartWindowController::animationDurationForBarAtIndex(
    MWStackedBarGraph *graph, int index)
{
    // Example: bar 4 of a graph animating for 1 s gets 4 × 0.15 = 0.6 s.
    return graph->animationDuration() * (double(index) * kGrowthStagger);
}

QString APChartWindowController::accessibleDescriptionForBarAtIndex(MWStackedBarGraph *, int index)
{
    if (index < 0 || index >= m_results.size())
        return QString();
    const APChartItem &item = m_results.at(index);
    // values.value(j) gives 0 for a value missing from a short list.
    const QList<double> values = item.values();
    QStringList parts;
    // Each value is read in single precision, as for the totals, so a bar's
    // figures and the totals round alike.
    for (int j = 0; j < 3; ++j)
        parts << detailCaption(j) + QStringLiteral(": ")
                + m_timeFormatter.stringFromTimeInterval(double(float(values.value(j))));
    return parts.join(QStringLiteral(", "));
}

void APChartWindowController::didHoverOverBarAtIndex(
    MWStackedBarGraph *, std::optional<int> barIndex, std::optional<int> valueIndex)
{
    // Deferred to the event loop; by then the page may have changed, which showPopoverForBar
    // checks.
    QMetaObject::invokeMethod(
        this, [this, barIndex, valueIndex] { showPopoverForBar(barIndex, valueIndex); },
        Qt::QueuedConnection);
}

void APChartWindowController::showPopoverForBar(std::optional<int> barIndex, std::optional<int> valueIndex)
{
    if (!m_chartPopover)
        return;
    // The page may have changed since the pointer moved: an index past the
    // bars on show is no bar.
    if (!barIndex || *barIndex < 0 || *barIndex >= m_results.size() || ui.graphView->isHidden()) {
        m_chartPopover->hide();
        return;
    }
    const APChartItem &item = m_results.at(*barIndex);
    highlightLabelWithIndex(valueIndex);
    updateLabelValuesWithChartItem(item);
    updatePopoverTitleLabelWithChartItem(item);
    // The popover points at the top of the bar as drawn, the top of its
    // segments, rather than at the top of the bar's frame.
    QRectF rect = ui.graphView->rectForBarAtIndex(*barIndex);
    // segmentTops().last() is the height of the highest segment above the bar's bottom.
    if (const MWStackedBar *bar = ui.graphView->barAtIndex(*barIndex); bar && !bar->segmentTops().isEmpty())
        rect.setTop(rect.bottom() - bar->segmentTops().last());
    Ui::APChartPopoverViewController &popover = m_popoverViewController->ui;
    // A bar with nothing recorded shows the date-only view.
    QWidget *content = item.total() > 0 ? popover.popoverDetailView : popover.popoverNoDataView;
    if (popover.contentView->currentWidget() != content) {
        // The view not shown is given an ignored size policy, so the stacked widget takes the
        // shown view's size; adjustSize then shrinks it to fit.
        for (QWidget *page : {popover.popoverDetailView, popover.popoverNoDataView})
            page->setSizePolicy(page == content ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                page == content ? QSizePolicy::Preferred : QSizePolicy::Ignored);
        popover.contentView->setCurrentWidget(content);
        popover.contentView->adjustSize();
    }
    m_chartPopover->setPalette(window()->palette());
    m_chartPopover->showRelativeToRect(rect, ui.graphView);
}

void APChartWindowController::highlightLabelWithIndex(std::optional<int> valueIndex)
{
    Ui::APChartPopoverViewController &popover = m_popoverViewController->ui;
    QLabel *const labels[]
        = {popover.batteryDetailLabel, popover.chargingDetailLabel, popover.fullychargedDetailLabel};
    // Only the hovered value's label is bold; an empty index leaves all three plain.
    for (int j = 0; j < 3; ++j)
        labels[j]->setFont(detailFont(valueIndex && *valueIndex == j));
}

void APChartWindowController::updateLabelValuesWithChartItem(const APChartItem &item)
{
    Ui::APChartPopoverViewController &popover = m_popoverViewController->ui;
    QLabel *const labels[]
        = {popover.batteryDetailLabel, popover.chargingDetailLabel, popover.fullychargedDetailLabel};
    const QList<double> values = item.values();
    // In single precision, like the bar's summary and the totals.
    for (int j = 0; j < 3; ++j)
        labels[j]->setText(detailCaption(j) + QStringLiteral(": ")
            + m_timeFormatter.stringFromTimeInterval(double(float(values.value(j)))));
}

void APChartWindowController::updatePopoverTitleLabelWithChartItem(const APChartItem &item)
{
    if (!m_popoverLabelDateFormatter)
        return;
    const std::optional<APHistoryPage::Segment> segment = selectedSegment();
    // The pattern is applied on every hover, as the segment may have changed since the last one.
    m_popoverLabelDateFormatter->applyPattern(
        APIcu::toUnicode(APHistoryPage::popoverTitleFormat(segment.value_or(APHistoryPage::Week))));
    const QString date = APIcu::format(*m_popoverLabelDateFormatter, item.date());
    Ui::APChartPopoverViewController &popover = m_popoverViewController->ui;
    // The same total > 0 test as in showPopoverForBar chooses the label that belongs to the view
    // on show.
    if (item.total() > 0)
        popover.detailTitleLabel->setText(date + QStringLiteral(" - ")
            + m_timeFormatter.stringFromTimeInterval(item.total()) + QStringLiteral(" recorded"));
    else
        popover.nodataTitleLabel->setText(date);
}

bool APChartWindowController::isDark() const
{
    if (m_appearance)
        return m_appearance->isDarkMode();
    // Without an appearance object, the same lightness test as paletteFor is used.
    return QApplication::palette().color(QPalette::Window).lightness() < 128;
}

void APChartWindowController::applyAppearance()
{
    if (!isWindowLoaded())
        return;
    const bool dark = isDark();
    // Set before the style sheets below are built, since they read this palette.
    window()->setPalette(paletteFor(dark));
    QLabel *const swatches[] = {ui.totalBatterySwatch, ui.totalChargingSwatch, ui.totalChargedSwatch};
    for (int j = 0; j < 3; ++j)
        swatches[j]->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 6px;")
                                       .arg(m_colorsArray.at(size_t(j)).name()));
    // The selected span in the highlight colour, readable in both schemes.
    // The colours are written out: a style sheet reads palette() only when
    // its text changes.
    const QPalette palette = window()->palette();
    auto color = [&palette](QPalette::ColorRole role) { return palette.color(role).name(); };
    // The row's ends are rounded, whichever segments it holds.
    const QList<QAbstractButton *> segments
        = m_segmentKeys ? m_segmentKeys->buttons() : QList<QAbstractButton *>();
    // With no segment buttons, both names are empty.
    const std::pair<QString, QString> ends = segments.isEmpty()
        ? std::pair<QString, QString>()
        : std::pair(segments.first()->objectName(), segments.last()->objectName());
    ui.timeControl->setStyleSheet(
        QStringLiteral("QToolButton { border: 1px solid %1; background: %2; color: %3; padding: 4px 14px; }"
                       "QToolButton:checked { background: %4; color: %5; border-color: %4; }"
                       "QToolButton#%6 { border-top-left-radius: 5px; border-bottom-left-radius: 5px; }"
                       "QToolButton#%7 { border-top-right-radius: 5px; border-bottom-right-radius: 5px; }")
            .arg(color(QPalette::Mid), color(QPalette::Button), color(QPalette::ButtonText),
                color(QPalette::Highlight), color(QPalette::HighlightedText), ends.first, ends.second));
    QPalette caption = window()->palette();
    // The captions take the placeholder colour as their text colour.
    caption.setColor(QPalette::WindowText, caption.color(QPalette::PlaceholderText));
    for (QLabel *label : {ui.totalBatteryCaption, ui.totalChargingCaption, ui.totalChargedCaption})
        label->setPalette(caption);
    if (m_chartPopover)
        m_chartPopover->setPalette(window()->palette());
    if (m_chargePage) {
        // These selectors use the object names that APChargePage gives its two span buttons.
        const QString spans = QStringLiteral(
            "QToolButton { border: 1px solid %1; background: %2; color: %3; padding: 2px 12px; }"
            "QToolButton:checked { background: %4; color: %5; border-color: %4; }"
            "QToolButton#chargeDaySpan { border-top-left-radius: 4px; border-bottom-left-radius: 4px; }"
            "QToolButton#chargeWeekSpan { border-top-right-radius: 4px; border-bottom-right-radius: 4px; }")
                                  .arg(color(QPalette::Mid), color(QPalette::Button),
                                      color(QPalette::ButtonText), color(QPalette::Highlight),
                                      color(QPalette::HighlightedText));
        m_chargePage->dayButton()->parentWidget()->setStyleSheet(spans);
        m_chargePage->popover()->setPalette(window()->palette());
        m_chargePage->graphView()->update();
    }
    // Redrawn without animation, so the bars keep their heights and only take the new colours.
    if (!m_results.isEmpty() && !ui.graphView->isHidden())
        ui.graphView->reloadAnimated(false);
}

#include "moc_APChartWindowController.cpp"
