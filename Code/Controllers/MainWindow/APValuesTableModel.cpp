/*
 * Backs the label and value tables with a list of string pairs. setValuesArray either updates
 * changed rows in place or resets the model, depending on whether the row count stays the same.
 * data() serves each cell's text for display and accessibility, and a left or right alignment.
 * text() is where missing rows and null strings become "---".
 */
#include "APValuesTableModel.h"

APValuesTableModel::APValuesTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

void APValuesTableModel::setValuesArray(const QList<Row> &rows)
{
    // Rows are compared by position, so a list of the same length whose labels differ is still
    // updated in place rather than reset. For example, with 5 rows where only row 3 differs, one
    // dataChanged covers cells (3,0) to (3,1).
    if (rows.size() == m_rows.size()) {
        // Only the rows that changed: a live table changes a row or two a
        // second, and each reported row is laid out and painted again.
        for (int row = 0; row < int(rows.size()); ++row) {
            if (rows.at(row) == m_rows.at(row))
                continue;
            m_rows[row] = rows.at(row);
            Q_EMIT dataChanged(index(row, 0), index(row, 1));
        }
        return;
    }
    // A change in row count resets the whole model, so attached views query the counts and all
    // cells again.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

QString APValuesTableModel::text(int row, int column) const
{
    // Out-of-range rows give "---", and so does any column other than 0 or 1, because value then
    // stays null.
    if (row < 0 || row >= m_rows.size())
        return QStringLiteral("---");
    QString value;
    if (column == labelColumn)
        value = m_rows.at(row).first;
    else if (column == valueColumn)
        value = m_rows.at(row).second;
    // Only a null string becomes "---"; an empty but non-null text is shown empty.
    return value.isNull() ? QStringLiteral("---") : value;
}

int APValuesTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int APValuesTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant APValuesTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        // All cells are centred vertically; values are right-aligned and labels left-aligned.
        return QVariant::fromValue(Qt::Alignment(Qt::AlignVCenter)
            | (index.column() == valueColumn ? Qt::AlignRight : Qt::AlignLeft));
    default:
        return {};
    }
}

#include "moc_APValuesTableModel.cpp"
