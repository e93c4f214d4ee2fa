#pragma once
// The desktop window's content security policy (host/page_policy_meta.h): pictures come from the
// picture scheme or are data: URLs.
#include <string>

std::string withPagePolicy(std::string html, const std::string& nonce);
