#include "host/gtk/page_policy.h"

std::string PagePolicy::comparable(const std::string& uri) {
    std::string document = uri.substr(0, uri.find('#'));
    char* decoded = g_uri_unescape_string(document.c_str(), nullptr);
    if (!decoded) return document;
    std::string out = decoded;
    g_free(decoded);
    return out;
}

void PagePolicy::attach(WebKitWebView* view) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(&PagePolicy::onDecide), this);
    g_signal_connect(view, "context-menu", G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                                          WebKitHitTestResult*, gpointer) { return TRUE; }),
                     nullptr);
}

gboolean PagePolicy::onDecide(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                              gpointer self) {
    auto* policy = static_cast<PagePolicy*>(self);
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
            auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
            WebKitURIRequest* request =
                webkit_navigation_action_get_request(webkit_navigation_policy_decision_get_navigation_action(nav));
            std::string uri = webkit_uri_request_get_uri(request);
            if (comparable(uri) == policy->pageUri_ || uri == "about:srcdoc") webkit_policy_decision_use(decision);
            else webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            webkit_policy_decision_ignore(decision);
            return TRUE;
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
            if (!webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
                webkit_policy_decision_ignore(decision);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}
