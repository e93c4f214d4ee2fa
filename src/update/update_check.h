#pragma once
// The check for a newer version on the publisher's app page.
#include <string>

// The outcome of a check.
struct UpdateStatus {
    std::string Status = "error";  // "available", "up_to_date" or "error"
    std::string Current;
    std::string Latest;
    std::string URL;    // the installer's address
    std::string Page;   // the update page URL
    std::string Notes;  // release notes, a release page address, or what went wrong
};

// Fetches the update page (at most 20 seconds, redirects followed, at most 8 MiB of body) and
// compares the version it names with the program's own.
UpdateStatus checkForUpdate(const std::string& pageUrl);
// The status as compact JSON text with the keys in field order.
std::string updateStatusJson(const UpdateStatus& s);
