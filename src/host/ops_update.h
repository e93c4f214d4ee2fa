#pragma once
// Page methods of the update service.
#include <string>

#include "host/app.h"

std::string opCheckUpdates(App& app);
void opDownloadUpdate(App& app, std::string url);
