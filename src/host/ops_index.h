#pragma once
// Page methods of the name index ("Everywhere") and of the search inside files ("Contents").
#include <string>
#include <vector>

#include "host/app.h"
#include "host/bind.h"

// Starts the index in the background: the home folder first, then (unless the settings or the
// environment say otherwise) every drive.
void startNameIndex(App& app);
// The hits of a query, sorted like a listing: {"hits": [...], "total": n, "ready": bool}.
// `options` is a JSON object text; "limit" caps the hits sent (3000 without it).
RawJson opSearchIndex(App& app, std::string query, std::string options);
// Starts a search inside the files below `root` ("" text: ends the one running). Results come as
// "contents_results" signals.
void opSearchContents(App& app, std::string root, std::string text);
void opSetIndexOptions(App& app, std::vector<std::string> excluded, bool otherDrives);
