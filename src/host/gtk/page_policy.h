#pragma once
// Keeps the web view on its one page: navigation away and new windows are refused, content it
// cannot show is not downloaded, and the browser's own context menu never opens.
#include <string>

#include <webkit2/webkit2.h>

class PagePolicy {
public:
    void attach(WebKitWebView* view);
    // The document that may be loaded (and reloaded): set before each navigate or set-HTML.
    void allow(const std::string& uri) { pageUri_ = comparable(uri); }

    // The document part of a URI with its escapes decoded: the page's file URL is given with its
    // path unescaped (blanks and all), while WebKit asks about the escaped form.
    static std::string comparable(const std::string& uri);

private:
    static gboolean onDecide(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                             gpointer self);
    std::string pageUri_;
};
