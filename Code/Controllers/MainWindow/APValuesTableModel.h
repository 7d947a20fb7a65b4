#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <utility>

// The two-column table of the health, time-remaining and details modules:
// one row per value, the label in the first column and the value in the
// second. The rows are replaced as a whole on every refresh.
class APValuesTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using Row = std::pair<QString, QString>;
    static constexpr int labelColumn = 0;
    static constexpr int valueColumn = 1;

    explicit APValuesTableModel(QObject *parent = nullptr);

    const QList<Row> &valuesArray() const { return m_rows; }
    // Rows of the same labels as before only change their texts, so the
    // table keeps its size and selection.
    void setValuesArray(const QList<Row> &rows);

    // The cell's text; "---" where there is none.
    QString text(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<Row> m_rows;
};
