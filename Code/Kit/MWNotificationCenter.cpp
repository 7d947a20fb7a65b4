/*
 * Keeps a list of observers, each holding a name, an optional guarded context object and a
 * callback. Posting a notification runs the callbacks whose name matches exactly. Tokens count up
 * from 1 and identify entries for removal. An observer whose context has been destroyed is dropped
 * when removeObservers runs or when a post reaches it. observerCount leaves such observers out
 * before then.
 */
#include "MWNotificationCenter.h"

#include "PLSharedInstance.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

MWNotificationCenter *MWNotificationCenter::defaultNotificationCenter()
{
    return PLSharedInstance<MWNotificationCenter>::current();
}

MWNotificationCenter::Token MWNotificationCenter::addObserver(
    const QString &name, const QObject *context, Block block)
{
    const Token token = m_nextToken++;
    m_entries.push_back(
        Entry {token, name, QPointer<const QObject>(context), context != nullptr, std::move(block)});
    return token;
}

void MWNotificationCenter::removeObserver(Token token)
{
    std::erase_if(m_entries, [token](const Entry &e) { return e.token == token; });
}

void MWNotificationCenter::removeObservers(const QObject *context)
{
    std::erase_if(m_entries, [context](const Entry &e) {
        // This also clears every entry whose context is already gone, whatever context is passed
        // in; entries added with a null context stay.
        return e.hasContext && (e.context.isNull() || e.context.data() == context);
    });
}

void MWNotificationCenter::postNotificationName(
    const QString &name, const void *object, const QVariantMap &userInfo)
{
    Q_ASSERT(
        !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
    const MWNotification notification {name, object, userInfo};
    // Observers may add or remove observers while being told, so deliver to
    // the ones registered now, and skip any removed on the way.
    std::vector<Token> targets;
    for (const Entry &e : m_entries)
        if (e.name == name)
            targets.push_back(e.token);
    // Each token is looked up again because an earlier block may have erased entries, which moves
    // the rest and invalidates iterators.
    for (Token token : targets) {
        auto it = std::find_if(
            m_entries.begin(), m_entries.end(), [token](const Entry &e) { return e.token == token; });
        if (it == m_entries.end())
            continue;
        if (it->hasContext && it->context.isNull()) {
            m_entries.erase(it);
            continue;
        }
        Block block = it->block; // the entry may go away while it runs
        block(notification);
    }
}

int MWNotificationCenter::observerCount(const QString &name) const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(),
        [&](const Entry &e) { return e.name == name && (!e.hasContext || !e.context.isNull()); }));
}
