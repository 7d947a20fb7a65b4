/*
 * Presents the graph to assistive technology as a chart whose children are per-bar list items. The
 * factory builds the chart interface for an MWStackedBarGraph. The chart creates bar interfaces
 * lazily in child(), registers them with QAccessible and records their ids per graph in a static
 * table, so a later question for the same index returns the same interface. Each bar holds a
 * guarded pointer to the graph and asks it for title, description, rectangle and keyboard bar at
 * the time of the question. When the graph is destroyed, or forgetBars is called, the recorded ids
 * are deleted and the graph's entry dropped.
 */
#include "MWStackedBarGraphAccessible.h"

#include "MWStackedBarGraph.h"

#include <QHash>
#include <QPointer>

namespace {

// A bar with no QObject and no children; every answer is read from the graph when asked, so
// nothing here goes stale except the index itself.
class BarAccessible : public QAccessibleInterface
{
public:
    BarAccessible(MWStackedBarGraph *graph, int index)
        : m_graph(graph)
        , m_index(index)
    { }

    int index() const { return m_index; }
    // Once the graph is gone or a reload leaves fewer bars, the interface stays registered but
    // answers an empty text and rectangle.
    bool isValid() const override { return m_graph && m_index < m_graph->numberOfBars(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_graph ? m_graph->window()->windowHandle() : nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_graph); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text type) const override
    {
        if (!isValid())
            return QString();
        switch (type) {
        case QAccessible::Name:
            return m_graph->accessibleTitleForBar(m_index);
        case QAccessible::Description:
            return m_graph->accessibleDescriptionForBar(m_index);
        default:
            return QString();
        }
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        // Rounded outward to whole pixels and moved to screen coordinates; while the bars are not
        // laid out this gives an empty rectangle at the graph's origin.
        const QRect local = m_graph->rectForBarAtIndex(m_index).toAlignedRect();
        return QRect(m_graph->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !m_graph || !m_graph->isVisible();
        state.readOnly = true;
        state.focusable = m_graph && m_graph->focusPolicy() != Qt::NoFocus;
        // Comparing the optional with the index is false when no bar has the keyboard.
        const bool keyboardOn = m_graph && m_graph->keyboardBar() == m_index;
        state.focused = keyboardOn;
        state.selected = keyboardOn;
        return state;
    }

private:
    // Goes null when the graph is destroyed, which every query above checks before touching it.
    QPointer<MWStackedBarGraph> m_graph;
    int m_index;
};

// Bar interfaces handed out, by graph; QAccessible keeps them registered
// until they are deleted here.
QHash<const MWStackedBarGraph *, QList<QAccessible::Id>> &handedOut()
{
    // Built on first use and shared by every graph; entries stay until forgetBars takes them.
    static QHash<const MWStackedBarGraph *, QList<QAccessible::Id>> ids;
    return ids;
}

QAccessibleInterface *makeInterface(const QString &className, QObject *object)
{
    // Any other class name gets null, leaving the object to Qt's other accessible interfaces.
    if (className == QLatin1String("MWStackedBarGraph"))
        if (auto *graph = qobject_cast<MWStackedBarGraph *>(object))
            return new MWStackedBarGraphAccessible(graph);
    return nullptr;
}

} // namespace

MWStackedBarGraphAccessible::MWStackedBarGraphAccessible(MWStackedBarGraph *graph)
    : QAccessibleWidget(graph, QAccessible::Chart)
{
    // Runs as the graph is destroyed, so its bar interfaces are deleted rather than left
    // registered.
    QObject::connect(graph, &QObject::destroyed, graph, [graph] { forgetBars(graph); });
}

void MWStackedBarGraphAccessible::installFactory()
{
    // The lambda runs only on the first call, so repeated calls install the factory once.
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

void MWStackedBarGraphAccessible::forgetBars(MWStackedBarGraph *graph)
{
    // take() removes the entry, so the next child() starts again from bar 0.
    const QList<QAccessible::Id> ids = handedOut().take(graph);
    for (QAccessible::Id id : ids)
        QAccessible::deleteAccessibleInterface(id);
}

MWStackedBarGraph *MWStackedBarGraphAccessible::graph() const
{
    return static_cast<MWStackedBarGraph *>(widget());
}

int MWStackedBarGraphAccessible::childCount() const
{
    return graph()->numberOfBars();
}

QAccessibleInterface *MWStackedBarGraphAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // Creates an empty list the first time this graph is asked.
    QList<QAccessible::Id> &ids = handedOut()[graph()];
    // Fills every missing index up to the one asked for, so ids[i] is always bar i: with none
    // handed out, child(2) registers bars 0, 1 and 2.
    while (ids.size() <= index) {
        auto *bar = new BarAccessible(graph(), int(ids.size()));
        ids << QAccessible::registerAccessibleInterface(bar);
    }
    return QAccessible::accessibleInterface(ids.at(index));
}

int MWStackedBarGraphAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // Interfaces not made here, and bars no longer present, give -1.
    const auto *bar = dynamic_cast<const BarAccessible *>(child);
    return bar && bar->isValid() ? bar->index() : -1;
}

QAccessibleInterface *MWStackedBarGraphAccessible::childAt(int x, int y) const
{
    // The point arrives in screen coordinates; bar rectangles are in graph coordinates.
    const QPoint local = graph()->mapFromGlobal(QPoint(x, y));
    for (int i = 0; i < childCount(); ++i)
        if (graph()->rectForBarAtIndex(i).contains(QPointF(local)))
            return child(i);
    return nullptr;
}

void MWStackedBarGraphAccessible::announceFocusedBar(MWStackedBarGraph *graph, int index)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface *chart = QAccessible::queryAccessibleInterface(graph);
    // child() registers the bar's interface if it has not been handed out yet.
    QAccessibleInterface *bar = chart ? chart->child(index) : nullptr;
    if (!bar)
        return;
    QAccessibleEvent focus(bar, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

QAccessibleInterface *MWStackedBarGraphAccessible::focusChild() const
{
    // The keyboard bar wins over whatever the widget itself reports.
    if (const std::optional<int> bar = graph()->keyboardBar())
        return child(*bar);
    return QAccessibleWidget::focusChild();
}

QString MWStackedBarGraphAccessible::text(QAccessible::Text type) const
{
    QString text = QAccessibleWidget::text(type);
    // Only an empty name is replaced; a name set on the widget is kept.
    if (type == QAccessible::Name && text.isEmpty())
        text = QStringLiteral("Bar graph");
    return text;
}
