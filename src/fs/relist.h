#pragma once
#include <functional>
#include <string>

// Shows a folder again after an operation changed it (the host passes listDirectory).
using Relist = std::function<void(const std::string& folder)>;
