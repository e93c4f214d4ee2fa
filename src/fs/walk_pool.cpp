#include "fs/walk_pool.h"

#include <system_error>
#include <utility>

WalkPool::WalkPool(size_t helpers, std::function<void()> onEachHelper) {
    try {
        for (size_t i = 0; i < helpers; ++i)
            helpers_.emplace_back([this, onEachHelper] {
                if (onEachHelper) onEachHelper();
                helperLoop();
            });
    } catch (const std::system_error&) {
        // Fewer helpers than asked for: the walk does more of the work itself.
    }
}

WalkPool::~WalkPool() {
    {
        std::lock_guard lk(mu_);
        stop_ = true;
    }
    cv_.notify_all();
    for (auto& t : helpers_) t.join();
}

bool WalkPool::wantsWork() {
    if (helpers_.empty()) return false;
    std::lock_guard lk(mu_);
    return queue_.size() < helpers_.size() + 1;
}

std::shared_ptr<WalkPool::Task> WalkPool::submit(std::function<void()> run) {
    auto task = std::make_shared<Task>();
    task->run = std::move(run);
    {
        std::lock_guard lk(mu_);
        queue_.push_back(task);
    }
    cv_.notify_one();
    return task;
}

void WalkPool::runLocked(std::unique_lock<std::mutex>& lk, std::shared_ptr<Task> task) {
    lk.unlock();
    task->run();
    lk.lock();
    task->done = true;
    cv_.notify_all();
}

void WalkPool::wait(const std::shared_ptr<Task>& task) {
    std::unique_lock lk(mu_);
    while (!task->done) {
        if (!queue_.empty()) {
            std::shared_ptr<Task> other = std::move(queue_.back());
            queue_.pop_back();
            runLocked(lk, std::move(other));
        } else {
            cv_.wait(lk, [&] { return task->done || !queue_.empty(); });
        }
    }
}

void WalkPool::helperLoop() {
    std::unique_lock lk(mu_);
    for (;;) {
        cv_.wait(lk, [&] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, with nothing left to run
        std::shared_ptr<Task> task = std::move(queue_.front());
        queue_.pop_front();
        runLocked(lk, std::move(task));
    }
}
