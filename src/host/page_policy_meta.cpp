#include "host/page_policy_meta.h"

std::string withPagePolicyMeta(std::string html, const std::string& nonce, const std::string& pictureSources) {
    const std::string policy = "default-src 'none'; script-src 'nonce-" + nonce +
                               "'; style-src 'unsafe-inline'; img-src " + pictureSources +
                               "; media-src http://127.0.0.1:*; font-src data:; base-uri 'none'; "
                               "form-action 'none'; object-src 'none'";
    const std::string tag = "<script nonce=\"" + nonce + "\">";
    for (size_t p = 0; (p = html.find("<script>", p)) != std::string::npos; p += tag.size()) html.replace(p, 8, tag);
    const std::string meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"" + policy + "\">";
    auto head = html.find("<head>");
    if (head != std::string::npos) html.insert(head + 6, meta);
    else html = meta + html;
    return html;
}
