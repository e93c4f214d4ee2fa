#pragma once
// Where the update check looks.
#include <string>

// The publisher's app page; the environment variable OSKELI_UPDATE_URL, when set and not empty,
// points the check elsewhere (a local server in tests).
std::string updatePageUrl();
