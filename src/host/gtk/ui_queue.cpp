#include "host/gtk/ui_queue.h"

// Each push attaches one idle source and each source runs the oldest queued action, so the
// order is the queue's even if the main loop were to dispatch the sources in another order, and
// actions keep running while a nested main loop (a clipboard wait) is active.
void UiQueue::push(std::function<void()> action) {
    {
        util::MutexLock lk(mu_);
        actions_.push_back(std::move(action));
    }
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, &UiQueue::runOne, this, nullptr);
    g_source_attach(source, context_);
    g_source_unref(source);
}

gboolean UiQueue::runOne(gpointer self) {
    auto* q = static_cast<UiQueue*>(self);
    std::function<void()> action;
    {
        util::MutexLock lk(q->mu_);
        if (q->actions_.empty()) return G_SOURCE_REMOVE;
        action = std::move(q->actions_.front());
        q->actions_.pop_front();
    }
    try {
        action();
    } catch (...) {
        // An action that throws must not take the UI loop down with it.
    }
    return G_SOURCE_REMOVE;
}
