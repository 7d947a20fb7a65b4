/*
 * Answers the dbusmenu calls by handing each one to the wrapped exporter. The group calls loop
 * over the single-item calls and collect the ids that fail.
 */
#include "PLDBusMenuAdaptor.h"

#include "PLDBusMenuExporter.h"

#include <QGuiApplication>

PLDBusMenuAdaptor::PLDBusMenuAdaptor(PLDBusMenuExporter *exporter)
    : QDBusAbstractAdaptor(exporter)
    , m_exporter(exporter)
{
    // Auto-relay is off, so the only signal passed on is layoutUpdated, wired by hand on the next
    // line.
    setAutoRelaySignals(false);
    connect(exporter, &PLDBusMenuExporter::layoutUpdated, this, &PLDBusMenuAdaptor::LayoutUpdated);
}

QString PLDBusMenuAdaptor::textDirection() const
{
    // Follows the application's layout direction at the moment of each read.
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl")
                                                                 : QStringLiteral("ltr");
}

uint PLDBusMenuAdaptor::GetLayout(
    int parentId, int recursionDepth, const QStringList &propertyNames, PLDBusMenuLayoutItem &layout)
{
    // The exporter fills `layout`, which goes back to the caller as an output argument beside the
    // returned uint.
    return m_exporter->getLayout(parentId, recursionDepth, propertyNames, layout);
}

PLDBusMenuItemList PLDBusMenuAdaptor::GetGroupProperties(
    const QList<int> &ids, const QStringList &propertyNames)
{
    return m_exporter->getGroupProperties(ids, propertyNames);
}

QDBusVariant PLDBusMenuAdaptor::GetProperty(int id, const QString &name)
{
    return m_exporter->getProperty(id, name);
}

void PLDBusMenuAdaptor::Event(int id, const QString &eventId, const QDBusVariant &data, uint timestamp)
{
    m_exporter->event(id, eventId, data, timestamp);
}

QList<int> PLDBusMenuAdaptor::EventGroup(const PLDBusMenuEventList &events)
{
    QList<int> idErrors;
    // An id whose event the exporter rejects is reported back; the other events are still
    // delivered.
    for (const PLDBusMenuEvent &e : events)
        if (!m_exporter->event(e.id, e.eventId, e.data, e.timestamp))
            idErrors << e.id;
    return idErrors;
}

bool PLDBusMenuAdaptor::AboutToShow(int id)
{
    return m_exporter->aboutToShow(id);
}

QList<int> PLDBusMenuAdaptor::AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors)
{
    QList<int> updatesNeeded;
    for (int id : ids) {
        // Unknown ids go into idErrors and never reach aboutToShow. A known id is listed when
        // aboutToShow says its item needs an update.
        if (!m_exporter->hasItem(id)) {
            idErrors << id;
            continue;
        }
        if (m_exporter->aboutToShow(id))
            updatesNeeded << id;
    }
    return updatesNeeded;
}

#include "moc_PLDBusMenuAdaptor.cpp"
