#pragma once
// FIFO hand-off of actions onto the thread that runs a GLib main context (the UI thread).
#include <deque>
#include <functional>
#include <mutex>

#include <glib.h>

#include "util/mutex.h"

class UiQueue {
public:
    explicit UiQueue(GMainContext* context) : context_(context) {}
    UiQueue(const UiQueue&) = delete;
    UiQueue& operator=(const UiQueue&) = delete;

    // Any thread. Never runs the action inline, even on the UI thread.
    void push(std::function<void()> action);

private:
    static gboolean runOne(gpointer self);

    GMainContext* context_;
    util::Mutex mu_;
    std::deque<std::function<void()>> actions_ GUARDED_BY(mu_);
};
