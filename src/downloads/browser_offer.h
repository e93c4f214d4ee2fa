#pragma once
// Downloads a browser hands over (through its native messaging host): the message, checked, and
// the list of offered links the page takes to show them in its dialog.
//
// The message is JSON: {"downloads": [{"url", "name", "referrer", "cookies"}…], "user_agent",
// "start"}; "start" true asks for the downloads to begin without the dialog. Cookies stay in
// the download manager's memory (offers.h) and never reach the page.
#include <optional>
#include <string>
#include <vector>

#include "downloads/download.h"

inline constexpr size_t kMostOfferedLinks = 1000;

// The Oskeli extension and its native messaging host: the extension's Chromium origin (its id
// comes from the public key in extension/manifest.json) and its Firefox id, the only callers the
// host manifests allow (allowed_origins, allowed_extensions) and the host itself accepts.
inline constexpr const char* kExtensionOrigin = "chrome-extension://clfbnpdbcopepbbelliahhiepmkhnfcc/";
inline constexpr const char* kExtensionFirefoxId = "downloads@oskeli-file-explorer";
inline constexpr const char* kBrowserHostName = "app.oskeli.file_explorer";

struct OfferedLink {
    std::string url, name, referrer, cookies;
};

struct BrowserOffer {
    std::vector<OfferedLink> links;
    std::string userAgent;
    bool start = false;
};

// The offer a message holds; nothing when it is no JSON object, holds no http or https link, or
// more than kMostOfferedLinks. Entries without such a link are passed over.
std::optional<BrowserOffer> parseBrowserOffer(const std::string& message);

// Keeps the offer for the page (at most kMostOfferedLinks waiting, the oldest giving way) and
// each link's headers for the job that will be made of it.
void acceptBrowserOffer(Downloads& dl, const BrowserOffer& offer);

// The links waiting for the page as JSON, [{"url","name","referrer","start"}…], and none waiting
// afterwards.
std::string takeOfferedLinks(Downloads& dl);

// The answer to a message: {"accepted":true,"count":N}, or {"accepted":false,"error":"…"}.
std::string answerBrowserMessage(Downloads& dl, const std::string& message);
