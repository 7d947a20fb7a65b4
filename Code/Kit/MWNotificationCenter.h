#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <vector>

struct MWNotification
{
    QString name;
    const void *object = nullptr; // the sender, compared by address only
    QVariantMap userInfo;
};

// Named notifications between parts of the program, on the main thread.
// Observers are keyed by the exact name strings ("APNotification.valuesDidChange").
class MWNotificationCenter
{
public:
    using Block = std::function<void(const MWNotification &)>;
    using Token = quint64;

    // The app's centre, published by the app delegate that owns it; null
    // outside the running app.
    static MWNotificationCenter *defaultNotificationCenter();

    // The block runs for every notification of that name until the observer
    // is removed or `context` is destroyed. A null context keeps it until
    // removeObserver.
    Token addObserver(const QString &name, const QObject *context, Block block);
    void removeObserver(Token token);
    void removeObservers(const QObject *context);

    void postNotificationName(
        const QString &name, const void *object = nullptr, const QVariantMap &userInfo = {});

    int observerCount(const QString &name) const;

private:
    struct Entry
    {
        Token token;
        QString name;
        QPointer<const QObject> context;
        bool hasContext;
        Block block;
    };
    std::vector<Entry> m_entries;
    Token m_nextToken = 1;
};
