#pragma once
// A UI queue for tests: actions wait until the test runs them, in order, as the UI loop would
// (also from inside a running action, as a modal loop does). Any thread may queue.
#include <deque>
#include <functional>
#include <mutex>

class ManualQueue {
public:
    void push(std::function<void()> action) {
        std::lock_guard lk(mu_);
        queued_.push_back(std::move(action));
    }
    // Runs the queued actions, and those they queue, in order.
    void runAll() {
        for (;;) {
            std::function<void()> action;
            {
                std::lock_guard lk(mu_);
                if (queued_.empty()) return;
                action = std::move(queued_.front());
                queued_.pop_front();
            }
            action();
        }
    }
    size_t waiting() {
        std::lock_guard lk(mu_);
        return queued_.size();
    }

private:
    std::mutex mu_;
    std::deque<std::function<void()>> queued_;
};
