/*
 * Fills the given page widget with a centred pair of checkable span buttons, the charge graph and
 * a summary line, and gives the window a popover for the point under the pointer. The buttons
 * write m_span and emit spanChanged; load asks the shared calculator for one page of points under
 * this object as context. Only the answer to the latest request reaches the graph and the summary,
 * after which pointsDidChange is emitted. The graph's highlighted point drives the popover, and
 * the destructor cancels whatever is still asked for.
 */
#include "APChargePage.h"

#include "APChargeGraphView.h"
#include "APSnapshotCalculator.h"
#include "MWPopover.h"
#include "MWSegmentedButtons.h"
#include "PLClock.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

APChargePage::APChargePage(QWidget *page, std::shared_ptr<APSnapshotCalculator> calculator, QObject *parent)
    : QObject(parent)
    , m_calculator(std::move(calculator))
    , m_page(page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto *spans = new QWidget(page);
    spans->setObjectName(QStringLiteral("chargeSpans"));
    spans->setAccessibleName(QStringLiteral("Charge time span"));
    auto *spansLayout = new QHBoxLayout(spans);
    spansLayout->setContentsMargins(0, 0, 0, 0);
    spansLayout->setSpacing(0);
    auto *group = new QButtonGroup(spans);
    auto addButton = [&](const QString &name, const QString &text, APChargeHistory::Span span) {
        auto *button = new QToolButton(spans);
        button->setObjectName(name);
        button->setText(text);
        button->setAccessibleName(text);
        button->setCheckable(true);
        // m_span starts as Day, so the day button is the one checked at construction.
        button->setChecked(span == m_span);
        // The button's id is the span's enum value, which the idToggled handler casts back to a
        // span.
        group->addButton(button, span);
        spansLayout->addWidget(button);
        return button;
    };
    m_dayButton
        = addButton(QStringLiteral("chargeDaySpan"), QStringLiteral("24 Hours"), APChargeHistory::Day);
    m_weekButton
        = addButton(QStringLiteral("chargeWeekSpan"), QStringLiteral("7 Days"), APChargeHistory::Week);
    // One stop for Tab, the arrows between the spans, a ring for the keyboard.
    new MWSegmentedButtons(spans, MWSegmentedButtons::Keys::ArrowsOnly);
    connect(group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // idToggled fires for the button being unchecked too, so only the checked one counts.
        // Checking the span already in use emits nothing.
        if (checked && APChargeHistory::Span(id) != m_span) {
            m_span = APChargeHistory::Span(id);
            Q_EMIT spanChanged();
        }
    });
    auto *spansRow = new QHBoxLayout;
    spansRow->addStretch(1);
    spansRow->addWidget(spans);
    spansRow->addStretch(1);
    layout->addLayout(spansRow);

    m_summary = new QLabel(page);
    m_summary->setAlignment(Qt::AlignCenter);
    m_graph = new APChargeGraphView(page);
    layout->addWidget(m_graph, 1);
    layout->addWidget(m_summary);

    // The popover belongs to the page's top-level window, not to the page itself.
    m_popover = new MWPopover(page->window());
    m_popoverText = new QLabel(m_popover);
    m_popoverText->setContentsMargins(10, 8, 10, 8);
    m_popoverText->setTextFormat(Qt::RichText);
    m_popover->setContentView(m_popoverText);
    connect(m_graph, &APChargeGraphView::highlightedPointChanged, this,
        [this](std::optional<qsizetype> index) { showPopover(index); });
}

APChargePage::~APChargePage()
{
    // Requests were made with this page as their context and are cancelled with it.
    if (m_calculator)
        m_calculator->cancelRequests(this);
}

// Checking a button goes through the group's idToggled, so a new span emits spanChanged exactly as
// a click does. Checking the button already checked changes nothing.
void APChargePage::setSpan(APChargeHistory::Span span)
{
    (span == APChargeHistory::Day ? m_dayButton : m_weekButton)->setChecked(true);
}

void APChargePage::load(int page)
{
    if (!m_calculator)
        return;
    // The range is worked out from the clock on every load, so page 0 always ends at the current
    // time.
    m_range = APChargeHistory::dateRange(m_span, page, PLClock::now());
    // Each load gets a new number; an answer carrying an older one is dropped. Example: load(0)
    // takes 1 and load(1) takes 2; if the answer for 1 arrives last, 1 != 2 and it is ignored.
    const quint64 request = ++m_request;
    // Only before the first answer does the summary say it is calculating; later, the previous
    // summary stays until the new one arrives.
    if (!m_loaded)
        m_summary->setText(QStringLiteral("Calculating…"));
    m_calculator->cancelRequests(this);
    // The span and range are copied into the callback, so the graph is drawn with the values the
    // request was made for.
    const APChargeHistory::Span span = m_span;
    const APDateRange range = m_range;
    m_calculator->calculateCharge(
        range, span, this, [this, request, range, span](const QList<APChargePoint> &points) {
            if (request != m_request)
                return;
            m_loaded = true;
            m_graph->setPoints(points, range, span);
            const auto extremes = APChargeHistory::chargeRange(points);
            m_summary->setText(extremes ? QStringLiteral("Lowest %1 · Highest %2")
                                              .arg(APChargeHistory::chargeText(extremes->first),
                                                  APChargeHistory::chargeText(extremes->second))
                                        : QStringLiteral("Nothing was recorded in this time"));
            Q_EMIT pointsDidChange();
        });
}

void APChargePage::showPopover(std::optional<qsizetype> index)
{
    if (!index || !m_page->isVisible()) {
        m_popover->hide();
        return;
    }
    // The index refers to the graph's own points, the list last handed to setPoints.
    const APChargePoint &point = m_graph->points().at(*index);
    m_popoverText->setText(QStringLiteral("<b>%1</b><br>Charge: %2")
                               .arg(APChargeHistory::pointTimeText(m_span, point.date),
                                   APChargeHistory::chargeText(point.charge)));
    // Takes the window's current palette, so the popover follows a change of scheme.
    m_popover->setPalette(m_page->window()->palette());
    m_popover->showRelativeToRect(m_graph->rectOfPoint(*index), m_graph);
}

#include "moc_APChargePage.cpp"
