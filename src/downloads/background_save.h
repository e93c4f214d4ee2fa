#pragma once
// A state file written on a thread of its own. `due()` only marks the file as out of date and
// returns at once; the thread then calls the write function, which encodes the state as it is at
// that moment and writes it. Marks that come while a write runs are folded into one next write,
// so a burst of changes costs one or two writes and the newest state is always the last written.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class BackgroundSave {
public:
    explicit BackgroundSave(std::function<void()> write) : write_(std::move(write)) {}
    // Writes what is still due, then ends the thread.
    ~BackgroundSave();
    BackgroundSave(const BackgroundSave&) = delete;
    BackgroundSave& operator=(const BackgroundSave&) = delete;

    void due();
    // Returns once a write that began after this call has ended (at once when nothing is due).
    void flush();
    // Writes done so far.
    uint64_t writes();

private:
    void loop();

    std::function<void()> write_;
    std::mutex mu_;
    std::condition_variable wake_, written_;
    uint64_t asked_ = 0;    // marks so far
    uint64_t covered_ = 0;  // the mark the newest finished write began after
    uint64_t writes_ = 0;
    bool stop_ = false;
    std::thread thread_;  // started by the first mark
};
