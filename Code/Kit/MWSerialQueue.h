#pragma once

#include <QObject>
#include <QPointer>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

// One worker thread that runs tasks one at a time, in the order they were
// queued. A task may hand its result back to the thread that made the queue
// (the main thread): the result is delivered there unless the context object
// it was queued for has been destroyed by then, so a receiver that is gone
// is never called.
//
// Destroying the queue finishes every task that was queued (cancelAll()
// first to drop those that have not started) and then stops the worker;
// results still on their way back are dropped with it.
class MWSerialQueue
{
public:
    MWSerialQueue();
    ~MWSerialQueue();
    MWSerialQueue(const MWSerialQueue &) = delete;
    MWSerialQueue &operator=(const MWSerialQueue &) = delete;

    // Runs `task` on the worker, after everything queued before it.
    void async(std::function<void()> task, const QObject *context = nullptr)
    {
        enqueue(context, [task = std::move(task)]() -> std::function<void()> {
            task();
            return {};
        });
    }

    // Runs `work` on the worker, then `deliver` with its result on the
    // queue's own thread, in queue order. With a context, `deliver` is
    // skipped once the context has been destroyed; without one it always
    // runs while the queue lives.
    template <class Work, class Deliver> void async(QObject *context, Work work, Deliver deliver)
    {
        using Result = std::invoke_result_t<Work &>;
        enqueue(context,
            [work = std::move(work), deliver = std::move(deliver)]() mutable -> std::function<void()> {
                return [result = std::make_shared<Result>(work()), deliver] { deliver(*result); };
            });
    }

    // Drops the tasks queued for `context` that have not started; a running
    // one finishes and still delivers.
    void cancel(const QObject *context);
    // Drops every task that has not started.
    void cancelAll();
    // Tasks waiting to start.
    int pendingCount() const;
    // Nothing waiting and nothing running: every result is on its way to
    // the main thread (posted, maybe not yet delivered).
    bool isIdle() const;
    // Blocks until every queued task has run.
    void waitUntilIdle();

private:
    struct Task
    {
        bool hasContext = false;
        QPointer<const QObject> context;
        const QObject *contextAddress = nullptr;
        // Runs on the worker; gives back what to run on the queue's thread.
        std::function<std::function<void()>()> work;
    };
    void enqueue(const QObject *context, std::function<std::function<void()>()> work);
    void run();

    // Lives on the queue's thread and outlives the worker: results are
    // posted to it, never to a context that may be gone meanwhile.
    std::unique_ptr<QObject> m_receiver;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::shared_ptr<Task>> m_tasks;
    bool m_running = false;
    bool m_stopping = false;
    std::thread m_thread;
};
