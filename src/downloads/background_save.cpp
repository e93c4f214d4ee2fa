#include "downloads/background_save.h"

BackgroundSave::~BackgroundSave() {
    {
        std::lock_guard lk(mu_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void BackgroundSave::due() {
    {
        std::lock_guard lk(mu_);
        ++asked_;
        if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
    }
    wake_.notify_one();
}

void BackgroundSave::flush() {
    std::unique_lock lk(mu_);
    const uint64_t wanted = asked_;
    written_.wait(lk, [&] { return covered_ >= wanted || !thread_.joinable(); });
}

uint64_t BackgroundSave::writes() {
    std::lock_guard lk(mu_);
    return writes_;
}

void BackgroundSave::loop() {
    std::unique_lock lk(mu_);
    for (;;) {
        wake_.wait(lk, [&] { return stop_ || covered_ < asked_; });
        if (covered_ == asked_) return;  // stopping with nothing due
        const uint64_t mark = asked_;
        lk.unlock();
        write_();
        lk.lock();
        covered_ = mark;
        ++writes_;
        written_.notify_all();
    }
}
