#pragma once
// What a web view backend supplies to the web core (host/web_core.h): a way to run an action on
// the UI thread, a way to hand one text to the page's transport and one to run a script, and the
// few lines of page script that carry texts both ways in that web view. Everything else of the
// transport (bindings, the page-side script, call handling, reply order, signals, listings in
// parts) is the core's.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class WebPort {
public:
    virtual ~WebPort() = default;

    // Any thread: queues the action for the UI thread, FIFO. Never runs it inline.
    virtual void dispatch(std::function<void()> action) = 0;

    // UI thread: hands one message to the page, in order with every other message and script:
    // the transport's receive(head, body) (host/transport.js). The head holds the message's tag and
    // every line break; the body (which may be null: none) is handed on as it is, never escaped
    // into script source. A backend that can pass only one text passes the two joined.
    virtual void post(std::string head, std::shared_ptr<const std::string> body) = 0;

    // UI thread: runs the script in the page.
    virtual void runScript(const std::string& js) = 0;

    // Any thread: hands one part of text number `text` to the page at once, ahead of the queue;
    // the page holds it until the text's last part comes through the queue. The default queues it
    // for the UI thread, which keeps the order and still lets the parts go while later ones are
    // made.
    virtual void postPart(uint64_t /*text*/, std::string head, std::shared_ptr<const std::string> body) {
        dispatch([this, h = std::move(head), b = std::move(body)]() mutable { post(std::move(h), std::move(b)); });
    }

    // The page script of a function(receive, lost) that connects the page to this backend and
    // returns the function that posts one text to the host, or null when the document cannot
    // reach the host (see host/transport.js). It runs at the creation of every document.
    virtual std::string transportAdapter() const = 0;
};
