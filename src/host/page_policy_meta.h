#pragma once
// The content security policy of a desktop window's page, carried by the page document itself.
#include <string>

// The page with a Content-Security-Policy meta element first in its head and `nonce` on each of
// its script elements: only the document's own scripts run, never script that finds its way into
// the page as markup (the host's page-load scripts are injected by the web view itself and are not
// subject to the policy). Pictures come from `pictureSources` (a list of CSP sources), audio and
// video from the media server on the loopback address; the page makes no connections of its own.
std::string withPagePolicyMeta(std::string html, const std::string& nonce, const std::string& pictureSources);
