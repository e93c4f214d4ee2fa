#include "host/gtk/first_part_pacing.h"

void FirstPartPacing::part(uint64_t text, std::string head, std::shared_ptr<const std::string> body) {
    if (text > lastBegun_) {
        // A new text: the one waiting before is not held back further.
        release();
        lastBegun_ = text;
        post_(std::move(head), std::move(body));
        waiting_ = true;
        askFrame_();
        return;
    }
    const size_t bytes = head.size() + (body ? body->size() : 0);
    if (!waiting_ || text != lastBegun_ || heldBytes_ + bytes > kHeldBytesAtMost) {
        release();
        waiting_ = false;
        post_(std::move(head), std::move(body));
        return;
    }
    heldBytes_ += bytes;
    held_.push_back({std::move(head), std::move(body)});
}

void FirstPartPacing::message(std::string head, std::shared_ptr<const std::string> body) {
    if (!head.empty() && head[0] == 'e') {
        release();
        waiting_ = false;
    }
    post_(std::move(head), std::move(body));
}

void FirstPartPacing::frameShown() {
    release();
    waiting_ = false;
}

void FirstPartPacing::release() {
    while (!held_.empty()) {
        Held h = std::move(held_.front());
        held_.pop_front();
        post_(std::move(h.head), std::move(h.body));
    }
    heldBytes_ = 0;
}
