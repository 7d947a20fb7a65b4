#include "MWTimer.h"

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace {
std::chrono::milliseconds systemTimerInterval(double interval)
{
    // Like run-loop timers, a non-positive interval means the shortest one,
    // 0.1 ms. Qt schedules whole milliseconds and would turn anything under
    // half of one into a zero timer, which fires on every pass of the event
    // loop and keeps it spinning: the shortest here is 1 ms.
    constexpr double shortest = 0.0001;
    const double seconds = interval > 0 ? interval : shortest;
    const double milliseconds
        = std::min(std::round(seconds * 1000.0), double(std::numeric_limits<int>::max()));
    return std::chrono::milliseconds(std::max(qint64(1), qint64(milliseconds)));
}
} // namespace

std::shared_ptr<MWTimer> MWTimer::timerWithInterval(
    double interval, bool repeats, const QVariant &userInfo, Block didFinishBlock)
{
    std::shared_ptr<MWTimer> timer(new MWTimer);
    timer->m_interval = interval;
    timer->m_repeats = repeats;
    timer->m_userInfo = userInfo;
    timer->m_didFinishBlock = std::move(didFinishBlock);
    timer->run();
    return timer;
}

std::shared_ptr<MWTimer> MWTimer::timerWithInterval(double interval, bool repeats, Block didFinishBlock)
{
    return timerWithInterval(interval, repeats, QVariant(), std::move(didFinishBlock));
}

MWTimer::~MWTimer()
{
    invalidate();
}

void MWTimer::run()
{
    std::shared_ptr<MWTimer> self = weak_from_this().lock();
    invalidateTimerOnly();
    auto timer = std::make_unique<QTimer>();
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!m_repeats);
    timer->setInterval(systemTimerInterval(m_interval));
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this] { timerDidFinish(); });
    timer->start();
    m_timer = std::move(timer);
    m_keepAlive = std::move(self);
}

void MWTimer::timerDidFinish()
{
    // Hold ourselves for the duration of the block: it may drop the last
    // outside reference.
    std::shared_ptr<MWTimer> self = m_keepAlive;
    if (!m_repeats)
        m_keepAlive.reset();
    if (m_didFinishBlock) {
        Block block = m_didFinishBlock;
        block(this);
    }
}

void MWTimer::invalidate()
{
    std::shared_ptr<MWTimer> self = m_keepAlive;
    invalidateTimerOnly();
    m_didFinishBlock = nullptr;
}

void MWTimer::invalidateTimerOnly()
{
    if (m_timer) {
        m_timer->stop();
        m_timer->disconnect();
        // A timer that stops itself from inside its own block must not be
        // destroyed under its feet.
        m_timer.release()->deleteLater();
    }
    // Let go last: this may be the final reference.
    std::shared_ptr<MWTimer> keep = std::move(m_keepAlive);
    m_keepAlive.reset();
    (void)keep;
}

QString MWTimer::description() const
{
    const QString info = m_userInfo.isValid() ? m_userInfo.toString() : QStringLiteral("(null)");
    return QString::asprintf("<MWTimer %p, interval=%f, repeats=%s, userInfo=",
               static_cast<const void *>(this), m_interval, m_repeats ? "YES" : "NO")
        + info + QLatin1Char('>');
}
