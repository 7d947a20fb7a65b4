/*
 * Checks a serial work queue: tasks posted with async run on a worker one at a time in posting
 * order, their results come back as posted events that only sendPostedEvents delivers on the
 * test's thread, and a context that is cancelled or destroyed gets no callback. HeldWorker parks
 * the worker in a blocking task first, so every later task stays pending until open is called.
 * While they are pending, counts and cancellations can be checked before anything has run. The
 * last test covers what the queue's destructor does with queued work, with and without cancelAll.
 */
#include "MWSerialQueue.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <latch>
#include <memory>
#include <mutex>
#include <vector>

namespace {
// Runs what the worker has posted back so far.
void deliverPosted()
{
    QCoreApplication::sendPostedEvents();
}

// Holds the worker in a task of its own until opened (at the latest when it
// goes, so that a failed check never leaves the queue waiting for it).
class HeldWorker
{
public:
    explicit HeldWorker(MWSerialQueue &queue)
    {
        // The task signals its own start, so the constructor returns only once the worker is
        // really occupied, not merely when the task has been queued.
        queue.async([this] {
            m_started.count_down();
            m_release.wait();
        });
        m_started.wait();
    }
    ~HeldWorker() { open(); }
    HeldWorker(const HeldWorker &) = delete;
    HeldWorker &operator=(const HeldWorker &) = delete;

    void open()
    {
        // exchange makes open idempotent: the destructor calls it again after an explicit open,
        // and counting a latch down past zero is undefined.
        if (!m_opened.exchange(true))
            m_release.count_down();
    }

private:
    std::latch m_started {1};
    std::latch m_release {1};
    std::atomic<bool> m_opened {false};
};
} // namespace

TEST(MWSerialQueue, RunsOneAtATimeInQueueOrderAndDeliversOnTheQueuesThread)
{
    MWSerialQueue queue;
    HeldWorker held(queue);
    EXPECT_EQ(queue.pendingCount(), 0);
    EXPECT_FALSE(queue.isIdle()) << "a running task is no longer pending, yet the queue is busy";

    // ran is filled on the worker thread, so it is guarded; delivered and deliveredElsewhere are
    // only touched by callbacks that the test thread runs.
    std::mutex mutex;
    std::vector<int> ran;
    std::atomic<int> inside {0};
    bool overlapped = false;
    std::vector<int> delivered;
    bool deliveredElsewhere = false;
    QObject context;
    for (int i = 0; i < 20; ++i)
        queue.async(
            &context,
            [&, i] {
                // A value other than 0 before the increment means another task is still inside;
                // the 200 µs sleep widens the window in which an overlap would show.
                if (inside.fetch_add(1) != 0)
                    overlapped = true;
                {
                    std::lock_guard lock(mutex);
                    ran.push_back(i);
                }
                QThread::usleep(200);
                inside.fetch_sub(1);
                return i * 10;
            },
            [&](int result) {
                // Each task returns ten times its index, so dividing recovers it: task 7 returns
                // 70 and delivers 7, which keeps delivered comparable with ran.
                delivered.push_back(result / 10);
                deliveredElsewhere |= QThread::currentThread() != QCoreApplication::instance()->thread();
            });
    EXPECT_EQ(queue.pendingCount(), 20);
    held.open();
    queue.waitUntilIdle();
    EXPECT_EQ(queue.pendingCount(), 0);
    EXPECT_TRUE(queue.isIdle());
    EXPECT_TRUE(delivered.empty()) << "results wait for the queue's thread";
    deliverPosted();

    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i)
        expected[size_t(i)] = i;
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(delivered, expected);
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(deliveredElsewhere);
}

TEST(MWSerialQueue, NeverCallsBackIntoAContextThatIsGone)
{
    MWSerialQueue queue;
    auto goneBeforeDelivery = std::make_unique<QObject>();
    auto cancelled = std::make_unique<QObject>();
    QObject stays;
    HeldWorker held(queue);

    int goneCalls = 0;
    std::atomic<int> cancelledRuns {0};
    int staysCalls = 0;
    int withoutContextCalls = 0;
    queue.async(
        goneBeforeDelivery.get(), [] { return 1; }, [&](int) { ++goneCalls; });
    queue.async(
        cancelled.get(),
        [&] {
            ++cancelledRuns;
            return 2;
        },
        [](int) {});
    queue.async(
        &stays, [] { return 3; }, [&](int) { ++staysCalls; });
    queue.async(
        nullptr, [] { return 4; }, [&](int) { ++withoutContextCalls; });

    // Cancelling by context removes that pending task before the worker is released, leaving 3 of
    // the 4 pending.
    queue.cancel(cancelled.get());
    EXPECT_EQ(queue.pendingCount(), 3);
    held.open();
    queue.waitUntilIdle();
    // The first result is on its way when its receiver goes.
    goneBeforeDelivery.reset();
    cancelled.reset();
    deliverPosted();

    EXPECT_EQ(goneCalls, 0);
    EXPECT_EQ(cancelledRuns.load(), 0) << "a cancelled task never starts";
    EXPECT_EQ(staysCalls, 1);
    EXPECT_EQ(withoutContextCalls, 1);
}

TEST(MWSerialQueue, ShutdownFinishesQueuedWorkOrDropsItAfterCancelAll)
{
    struct Case
    {
        const char *name;
        bool cancelAll;
        int expectedRuns;
    };
    // Each case builds a fresh queue, and the queue's destructor at the end of the inner block
    // decides whether the 50 queued increments run.
    for (const Case &c : {Case {"finish", false, 50}, Case {"cancelAll", true, 0}}) {
        SCOPED_TRACE(c.name);
        std::atomic<int> runs {0};
        int delivered = 0;
        std::atomic<bool> runningFinished {false};
        {
            MWSerialQueue queue;
            std::latch started(1);
            std::latch gate(1);
            queue.async([&] {
                started.count_down();
                gate.wait();
                runningFinished = true;
            });
            for (int i = 0; i < 50; ++i)
                queue.async([&runs] { ++runs; });
            queue.async(
                nullptr, [] { return 0; }, [&delivered](int) { ++delivered; });
            // Waiting for the first task to start makes it the running one, so cancelAll can only
            // drop the 51 tasks queued behind it.
            started.wait();
            if (c.cancelAll)
                queue.cancelAll();
            gate.count_down();
        }
        EXPECT_TRUE(runningFinished.load()) << "the running task is never cut short";
        EXPECT_EQ(runs.load(), c.expectedRuns);
        deliverPosted();
        EXPECT_EQ(delivered, 0) << "nothing is delivered once the queue is gone";
    }
}
