#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// The rows of a module's two-column table: a label on the left, its value
// on the right. The rows are replaced as a whole on every refresh; a text
// that is missing shows as "---".
class APDetailsTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { LabelColumn = 0, ValueColumn = 1 };

    explicit APDetailsTableModel(QObject *parent = nullptr);

    QList<QStringList> valuesArray() const { return m_rows; }
    // Tells the views only about the cells whose text changed, so a table
    // that refreshes every second repaints just the value that moved.
    void setValuesArray(const QList<QStringList> &rows);

    // The text of a cell, "---" when the row has none for that column.
    QString text(int column, int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<QStringList> m_rows;
};
