#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QTimer;

// A block timer on the calling thread's event loop. The first firing comes
// one interval after run(), never at once. While scheduled, the timer keeps
// itself alive (as a run-loop timer holds its target); invalidate() or the
// end of a one-shot timer lets go.
class MWTimer : public std::enable_shared_from_this<MWTimer>
{
public:
    using Block = std::function<void(MWTimer *)>;

    static std::shared_ptr<MWTimer> timerWithInterval(
        double interval, bool repeats, const QVariant &userInfo, Block didFinishBlock);
    static std::shared_ptr<MWTimer> timerWithInterval(double interval, bool repeats, Block didFinishBlock);

    ~MWTimer();
    MWTimer(const MWTimer &) = delete;
    MWTimer &operator=(const MWTimer &) = delete;

    void run();
    void invalidate();
    void invalidateTimerOnly();
    QString description() const;

    double interval() const { return m_interval; }
    void setInterval(double interval) { m_interval = interval; }
    bool repeats() const { return m_repeats; }
    void setRepeats(bool repeats) { m_repeats = repeats; }
    QVariant userInfo() const { return m_userInfo; }
    void setUserInfo(const QVariant &userInfo) { m_userInfo = userInfo; }
    const Block &didFinishBlock() const { return m_didFinishBlock; }
    void setDidFinishBlock(Block block) { m_didFinishBlock = std::move(block); }
    // The scheduled system timer; a spent one-shot timer stays here until the
    // next run or invalidation.
    QTimer *timer() const { return m_timer.get(); }

protected:
    MWTimer() = default;

private:
    void timerDidFinish();

    double m_interval = 0;
    bool m_repeats = false;
    QVariant m_userInfo;
    Block m_didFinishBlock;
    std::unique_ptr<QTimer> m_timer;
    std::shared_ptr<MWTimer> m_keepAlive;
};
