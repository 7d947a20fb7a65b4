/*
 * Holds a module's table as a list of string rows and serves them to Qt views as a flat two-column
 * model, with labels left-aligned and values right-aligned. A refresh with the same row count
 * signals only the changed cells; a new row count resets the model.
 */
#include "APDetailsTableModel.h"

namespace {
const QString kMissing = QStringLiteral("---");
}

APDetailsTableModel::APDetailsTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

void APDetailsTableModel::setValuesArray(const QList<QStringList> &rows)
{
    // A different row count leaves no row-by-row pairing to compare, so the whole model is reset.
    if (rows.size() != m_rows.size()) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    const QList<QStringList> old = std::exchange(m_rows, rows);
    for (int row = 0; row < int(rows.size()); ++row) {
        for (int column = LabelColumn; column <= ValueColumn; ++column) {
            // value() gives a null string for a column a row lacks, so a row that gains or loses
            // its value counts as changed.
            if (old.at(row).value(column) != rows.at(row).value(column)) {
                const QModelIndex cell = index(row, column);
                Q_EMIT dataChanged(cell, cell, {Qt::DisplayRole, Qt::AccessibleTextRole});
            }
        }
    }
}

QString APDetailsTableModel::text(int column, int row) const
{
    if (row < 0 || row >= int(m_rows.size()) || (column != LabelColumn && column != ValueColumn))
        return kMissing;
    const QString value = m_rows.at(row).value(column);
    // Only a null text shows as ---; an empty string is shown empty.
    return value.isNull() ? kMissing : value;
}

int APDetailsTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int APDetailsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant APDetailsTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return text(index.column(), index.row());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(
            Qt::AlignVCenter | (index.column() == ValueColumn ? Qt::AlignRight : Qt::AlignLeft));
    default:
        return {};
    }
}
