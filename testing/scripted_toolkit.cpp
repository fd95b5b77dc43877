// SPDX-License-Identifier: MIT
#include "kestrix_testing/scripted_toolkit.h"

namespace kestrix::testing {

// The worker thread posts here; the lock is released before notifying, so a waiting runUntil can
// take the lock at once.
void ScriptedToolkit::post(std::function<void()> task)
{
    {
        std::lock_guard lock(tasksMutex_);
        tasks_.push_back(std::move(task));
    }
    posted_.notify_one();
}

// Each task runs with the lock released, so a task that posts further tasks is not blocked, and
// those tasks are run before this returns.
void ScriptedToolkit::runPending()
{
    while (true) {
        std::function<void()> task;
        {
            std::lock_guard lock(tasksMutex_);
            if (tasks_.empty())
                return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

// The limit is a deadline for the whole run, not a limit per task; done is checked after the
// pending tasks and after each task, so a done that already holds returns true without waiting.
bool ScriptedToolkit::runUntil(const std::function<bool()> &done, std::chrono::seconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    runPending();
    while (!done()) {
        std::function<void()> task;
        {
            std::unique_lock lock(tasksMutex_);
            // The predicate covers a task posted before the wait began and any spurious wakeup;
            // false means the deadline passed with no task queued.
            if (!posted_.wait_until(lock, until, [this] { return !tasks_.empty(); }))
                return false;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
    return true;
}

} // namespace kestrix::testing
