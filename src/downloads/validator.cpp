#include "downloads/validator.h"

std::string validatorOf(const std::map<std::string, std::string>& headers) {
    auto etag = headers.find("etag");
    if (etag != headers.end() && !etag->second.empty() && etag->second.rfind("W/", 0) != 0) return etag->second;
    auto modified = headers.find("last-modified");
    return modified == headers.end() ? "" : modified->second;
}
