/*
 * Gives table-based modules one shared two-column table. setTableViews binds the subclass's header
 * and table view to the model and sets the table up as read-only with fixed-height rows.
 * setRowLabels and setValuesArray replace the model's rows and pin the table at rowHeight per row,
 * and fitViewToTable then makes the module's view as tall as header plus table. A private delegate
 * insets each cell's text and widens its size hint to match.
 */
#include "APTableModule.h"

#include "MWFocusRing.h"
#include "MWHelpPopup.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {
// Round a help button, a small round glyph.
constexpr double kHelpRingRadius = 9;

// Insets the cells' text, in line with the headers' titles; the row's
// background still spans the whole cell. (A style sheet would do the same
// but would fix the table's palette, so it would miss a change of scheme.)
class APTableCellDelegate : public QStyledItemDelegate
{
public:
    static constexpr int leftPadding = 13;
    static constexpr int rightPadding = 10;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem inset = option;
        // Only the rect passed on shrinks, so the text sits 13 pixels in from the left and 10 from
        // the right.
        inset.rect.adjust(leftPadding, 0, -rightPadding, 0);
        QStyledItemDelegate::paint(painter, inset, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The same 23 pixels are added to the requested width, so the ResizeToContents value
        // column leaves room for the insets: a value 50 pixels wide asks for 73.
        return QStyledItemDelegate::sizeHint(option, index) + QSize(leftPadding + rightPadding, 0);
    }
};
} // namespace

APTableModule::APTableModule(const APModuleContext &context, QObject *parent)
    : APModule(parent)
    , m_context(context)
{ }

APTableModule::~APTableModule() = default;

void APTableModule::setTableViews(QWidget *headerView, QTableView *tableView)
{
    m_headerView = headerView;
    m_tableView = tableView;
    // Without a table only the views are recorded: the model stays unattached and setValuesArray
    // leaves the height alone.
    if (!m_tableView)
        return;
    m_tableView->setModel(&m_model);
    m_tableView->horizontalHeader()->hide();
    m_tableView->verticalHeader()->hide();
    // Fixed sections whose default and minimum are both rowHeight keep every row exactly 20
    // pixels, which the rows-times-rowHeight heights below rely on.
    m_tableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_tableView->verticalHeader()->setDefaultSectionSize(rowHeight);
    m_tableView->verticalHeader()->setMinimumSectionSize(rowHeight);
    // The label column takes whatever width the value column leaves over.
    m_tableView->horizontalHeader()->setSectionResizeMode(
        APValuesTableModel::labelColumn, QHeaderView::Stretch);
    m_tableView->horizontalHeader()->setSectionResizeMode(
        APValuesTableModel::valueColumn, QHeaderView::ResizeToContents);
    m_tableView->setShowGrid(false);
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setFocusPolicy(Qt::NoFocus);
    m_tableView->setAlternatingRowColors(true);
    m_tableView->setWordWrap(false);
    m_tableView->setTextElideMode(Qt::ElideMiddle);
    m_tableView->setItemDelegate(new APTableCellDelegate(m_tableView));
}

void APTableModule::setRowLabels(const QStringList &labels)
{
    QList<APValuesTableModel::Row> rows;
    for (const QString &label : labels)
        rows.append({label, QStringLiteral("---")});
    setValuesArray(rows);
}

void APTableModule::setValuesArray(const QList<APValuesTableModel::Row> &rows)
{
    m_model.setValuesArray(rows);
    // Six rows fix the table at 120 pixels; no rows collapse it to 0.
    if (m_tableView)
        m_tableView->setFixedHeight(int(rows.size()) * rowHeight);
}

int APTableModule::height() const
{
    const int table = m_tableView ? m_tableView->height() : 0;
    const int header = m_headerView ? m_headerView->height() : 0;
    return table + header;
}

void APTableModule::fitViewToTable()
{
    // The table's height comes from the model's row count first, because height() then reads that
    // new table height plus the header's.
    if (m_tableView)
        m_tableView->resize(m_tableView->width(), m_model.rowCount() * rowHeight);
    QWidget *moduleView = view();
    moduleView->resize(moduleView->width(), height());
}

void APTableModule::setHelp(QAbstractButton *button, const QString &html)
{
    // Each call hands a new help popup to setPopover; each click shows it from the button.
    setPopover(new MWHelpPopup(html));
    // A raised tool button shows no focus of its own.
    MWFocusRing::attach(button, kHelpRingRadius);
    connect(button, &QAbstractButton::clicked, this, [this, button] { showHelp(button); });
}

#include "moc_APTableModule.cpp"
