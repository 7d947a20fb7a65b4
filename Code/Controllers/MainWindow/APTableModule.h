#pragma once

#include "APModule.h"
#include "APModuleContext.h"
#include "APValuesTableModel.h"

class QAbstractButton;
class QTableView;

// A module that shows its values as a two-column table under a header
// band (health, time remaining, details). The subclass names its rows and
// fills them in update(); this base keeps the table, sizes it to its rows
// and makes the module exactly as tall as its header plus its table.
class APTableModule : public APModule
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 20;

    explicit APTableModule(const APModuleContext &context, QObject *parent = nullptr);
    ~APTableModule() override;

    // The table's rows as shown now (label, value).
    const QList<APValuesTableModel::Row> &valuesArray() const { return m_model.valuesArray(); }
    APValuesTableModel *tableModel() { return &m_model; }
    const APValuesTableModel *tableModel() const { return &m_model; }

    // The header's height plus the table's; a missing view counts 0.
    int height() const;

protected:
    // The subclass's layout provides these two; called from its
    // mw_viewDidLoad before anything else.
    void setTableViews(QWidget *headerView, QTableView *tableView);
    // Every value "---", so the table has its final size before the first
    // refresh.
    void setRowLabels(const QStringList &labels);
    void setValuesArray(const QList<APValuesTableModel::Row> &rows);
    // Resizes the module's view to height(), keeping its width.
    void fitViewToTable();
    // The button opens and closes a popover with the given text.
    void setHelp(QAbstractButton *button, const QString &html);

    APModuleContext m_context;

private:
    APValuesTableModel m_model;
    QWidget *m_headerView = nullptr;
    QTableView *m_tableView = nullptr;
};
