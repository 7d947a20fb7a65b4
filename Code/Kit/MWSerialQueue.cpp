/*
 * One worker thread is fed from a mutex-guarded deque. enqueue and cancel change the deque under
 * the lock. run pops one task at a time, runs it unlocked and posts any result to the receiver on
 * the creating thread. The running flag and the idle condition let isIdle and waitUntilIdle count
 * a popped but unfinished task as busy.
 */
#include "MWSerialQueue.h"

MWSerialQueue::MWSerialQueue()
    : m_receiver(std::make_unique<QObject>())
{
    m_thread = std::thread([this] { run(); });
}

MWSerialQueue::~MWSerialQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    // This is notified after the lock is released. run keeps taking tasks until the deque is empty
    // and only then returns, so join waits for every queued task.
    m_wake.notify_all();
    m_thread.join();
}

void MWSerialQueue::enqueue(const QObject *context, std::function<std::function<void()>()> work)
{
    auto task = std::make_shared<Task>();
    task->hasContext = context != nullptr;
    task->context = context;
    // The raw address stays for cancel, so tasks still match after the QPointer has gone null.
    task->contextAddress = context;
    task->work = std::move(work);
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_all();
}

void MWSerialQueue::cancel(const QObject *context)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_tasks, [context](const std::shared_ptr<Task> &task) {
        return task->hasContext && task->contextAddress == context;
    });
    if (m_tasks.empty() && !m_running)
        m_idle.notify_all();
}

void MWSerialQueue::cancelAll()
{
    std::lock_guard lock(m_mutex);
    m_tasks.clear();
    if (!m_running)
        m_idle.notify_all();
}

int MWSerialQueue::pendingCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_tasks.size());
}

bool MWSerialQueue::isIdle() const
{
    std::lock_guard lock(m_mutex);
    return m_tasks.empty() && !m_running;
}

void MWSerialQueue::waitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_tasks.empty() && !m_running; });
}

void MWSerialQueue::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
        if (m_tasks.empty())
            return; // stopping, and nothing left to do
        std::shared_ptr<Task> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        m_running = true;
        lock.unlock();
        std::function<void()> deliver = task->work();
        if (deliver)
            QMetaObject::invokeMethod(
                m_receiver.get(),
                [task, deliver = std::move(deliver)] {
                    // A task queued without a context always delivers. One with a context delivers
                    // only while its QPointer still points at a live object.
                    if (!task->hasContext || task->context)
                        deliver();
                },
                Qt::QueuedConnection);
        lock.lock();
        m_running = false;
        if (m_tasks.empty())
            m_idle.notify_all();
    }
}
