#pragma once
// The desktop window's content security policy, carried by the page document itself.
#include <string>

// The page with a Content-Security-Policy meta element first in its head and `nonce` on each of
// its script elements: only the document's own scripts run, never script that finds its way into
// the page as markup. The host's page-load scripts and signal scripts are injected by WebKit
// itself and are not subject to the policy. Pictures come from the picture scheme (or are data:
// URLs), audio and video from the media server on the loopback address; the page makes no
// connections of its own.
std::string withPagePolicy(std::string html, const std::string& nonce);
