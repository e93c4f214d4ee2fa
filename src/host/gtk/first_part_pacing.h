#pragma once
// The desktop window's web process handles every message it has been handed before it draws the
// next frame, so a listing's later parts, arriving one behind the other, would keep the first
// part's entries off the screen until the whole text is in. The first part of a text goes at once
// and the next ones wait in the host until the page has drawn a frame after it (or until
// kHeldBytesAtMost wait, or the text's end comes); then they go in order. UI thread only.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

class FirstPartPacing {
public:
    using Post = std::function<void(std::string head, std::shared_ptr<const std::string> body)>;
    static constexpr size_t kHeldBytesAtMost = size_t{16} << 20;

    // `post` hands one message to the page; `askFrame` asks the page to tell (frameShown) once a
    // frame after everything posted so far is out.
    FirstPartPacing(Post post, std::function<void()> askFrame)
        : post_(std::move(post)), askFrame_(std::move(askFrame)) {}

    // A part of text `text`. Texts are numbered in the order they are begun.
    void part(uint64_t text, std::string head, std::shared_ptr<const std::string> body);
    // Any other message: the end of a text lets what waits go first.
    void message(std::string head, std::shared_ptr<const std::string> body);
    void frameShown();
    size_t heldBytes() const { return heldBytes_; }

private:
    struct Held {
        std::string head;
        std::shared_ptr<const std::string> body;
    };
    void release();

    Post post_;
    std::function<void()> askFrame_;
    uint64_t lastBegun_ = 0;  // the newest text whose first part went
    bool waiting_ = false;    // for a frame after the first part of lastBegun_
    std::deque<Held> held_;   // later parts of lastBegun_
    size_t heldBytes_ = 0;
};
