/*
 * Fills a window's page with a bold summary line above a wear graph and asks the shared snapshot
 * calculator for a wear report at the preferred threshold, showing each answer in both. A request
 * counter lets only the latest answer through, and the destructor withdraws pending requests. A
 * highlighted point opens a rich-text popover with that month's figures.
 */
#include "APWearPage.h"

#include "APSnapshotCalculator.h"
#include "APWearGraphView.h"
#include "MWPopover.h"
#include "MWPreferences.h"

#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

APWearPage::APWearPage(QWidget *page, std::shared_ptr<APSnapshotCalculator> calculator, QObject *parent)
    : QObject(parent)
    , m_calculator(std::move(calculator))
    , m_page(page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_summary = new QLabel(page);
    m_summary->setAlignment(Qt::AlignCenter);
    m_summary->setWordWrap(true);
    QFont bold = m_summary->font();
    bold.setBold(true);
    m_summary->setFont(bold);
    m_graph = new APWearGraphView(page);
    layout->addWidget(m_summary);
    layout->addWidget(m_graph, 1);

    m_popover = new MWPopover(page->window());
    m_popoverText = new QLabel(m_popover);
    m_popoverText->setContentsMargins(10, 8, 10, 8);
    m_popoverText->setTextFormat(Qt::RichText);
    m_popover->setContentView(m_popoverText);
    connect(m_graph, &APWearGraphView::highlightedPointChanged, this,
        [this](std::optional<qsizetype> index) { showPopover(index); });
}

APWearPage::~APWearPage()
{
    // Withdrawing the requests keeps a later answer from calling back into a destroyed page.
    if (m_calculator)
        m_calculator->cancelRequests(this);
}

double APWearPage::thresholdPercent()
{
    const MWPreferences *preferences = MWPreferences::sharedPreferences();
    // Without shared preferences the default threshold is used.
    return preferences ? preferences->wearThresholdPercent() : APWearCalculator::kDefaultThresholdPercent;
}

const APWearReport &APWearPage::report() const
{
    return m_graph->report();
}

void APWearPage::reload()
{
    if (!m_calculator)
        return;
    const quint64 request = ++m_request;
    // The placeholder shows only before the first report; later reloads keep the last summary
    // until the new one comes.
    if (!m_hasReport)
        m_summary->setText(QStringLiteral("Calculating…"));
    m_calculator->cancelRequests(this);
    m_calculator->calculateWear(thresholdPercent(), this, [this, request](const APWearReport &report) {
        // An answer to any request but the latest is dropped, so a slow earlier calculation never
        // overwrites a newer report.
        if (request != m_request)
            return;
        m_hasReport = true;
        m_graph->setReport(report);
        m_summary->setText(APWearGraphView::describe(report.forecast));
        Q_EMIT reportDidChange();
    });
}

void APWearPage::showPopover(std::optional<qsizetype> index)
{
    // With no highlighted point or a hidden page the popover is hidden; otherwise the index must
    // be within the report's points, since at() is used.
    if (!index || !m_page->isVisible()) {
        m_popover->hide();
        return;
    }
    const APWearPoint &point = m_graph->report().points.at(*index);
    // Health shows one decimal, so 87.345 reads 87.3, and the full charge is rounded to whole mAh.
    QString text = QStringLiteral("<b>%1</b><br>Health: %2%<br>Full charge: %3 of %4 mAh")
                       .arg(APWearGraphView::monthName(point.monthIndex()))
                       .arg(point.health, 0, 'f', 1)
                       .arg(std::lround(point.fullCharge))
                       .arg(point.designCapacity);
    if (point.cycles)
        text += QStringLiteral("<br>Cycles: %1").arg(*point.cycles);
    m_popoverText->setText(text);
    m_popover->setPalette(m_page->window()->palette());
    m_popover->showRelativeToRect(m_graph->rectOfPoint(*index), m_graph);
}

#include "moc_APWearPage.cpp"
