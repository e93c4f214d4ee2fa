#include "host/gtk/page_csp.h"

#include "host/gtk/picture_scheme.h"
#include "host/page_policy_meta.h"

std::string withPagePolicy(std::string html, const std::string& nonce) {
    return withPagePolicyMeta(std::move(html), nonce, std::string(kPictureScheme) + ": data:");
}
