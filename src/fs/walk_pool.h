#pragma once
// Helper threads for a walk over a tree: the walk hands off a subtree as a task and later waits
// for it, and a thread that waits runs other tasks meanwhile, so no thread sits idle while work
// is queued and a task that waits for its own subtrees never blocks the pool.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class WalkPool {
public:
    struct Task {
        std::function<void()> run;
        bool done = false;  // under the pool's lock
    };

    // `onEachHelper` (when given) runs first on every helper thread, e.g. to lower its priority.
    explicit WalkPool(size_t helpers, std::function<void()> onEachHelper = nullptr);
    ~WalkPool();
    WalkPool(const WalkPool&) = delete;
    WalkPool& operator=(const WalkPool&) = delete;

    // Whether handing off work now would keep a thread busy that has none: there is a helper and
    // fewer tasks wait than there are threads.
    bool wantsWork();
    std::shared_ptr<Task> submit(std::function<void()> run);
    // Returns once `task` has run, running queued tasks (the newest first) while it waits.
    void wait(const std::shared_ptr<Task>& task);

private:
    void helperLoop();
    void runLocked(std::unique_lock<std::mutex>& lk, std::shared_ptr<Task> task);

    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::shared_ptr<Task>> queue_;
    bool stop_ = false;
    std::vector<std::thread> helpers_;
};
