#pragma once
// What tells one version of a file on a server from the next: its validator.
#include <map>
#include <string>

// The answer's strong ETag, else its Last-Modified; "" when it has neither. A weak ETag ("W/...")
// cannot stand in an If-Range header, so it is passed over.
std::string validatorOf(const std::map<std::string, std::string>& headers);
