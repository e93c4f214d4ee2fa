#include "browser_host/relay.h"

#include <cstring>

#include "downloads/browser_offer.h"
#include "util/json.h"
#include "util/json_read.h"

namespace relay {
namespace {

std::string refusal(const std::string& why) { return util::dumpJson(util::Json{{"accepted", false}, {"error", why}}); }

}  // namespace

std::optional<std::string> readFrame(std::istream& in) {
    uint32_t n = 0;
    char head[4];
    if (!in.read(head, 4)) return std::nullopt;
    std::memcpy(&n, head, 4);
    if (n > kMostMessageBytes) return std::nullopt;
    std::string text(n, '\0');
    if (n && !in.read(text.data(), n)) return std::nullopt;
    return text;
}

void writeFrame(std::ostream& out, const std::string& json) {
    uint32_t n = static_cast<uint32_t>(json.size());
    char head[4];
    std::memcpy(head, &n, 4);
    out.write(head, 4);
    out.write(json.data(), static_cast<std::streamsize>(json.size()));
    out.flush();
}

bool callerAllowed(const std::vector<std::string>& args) {
    // args[0] is the host's own path.
    if (args.size() >= 2 && args[1] == kExtensionOrigin) return true;
    return args.size() >= 3 && args[2] == kExtensionFirefoxId;
}

std::string answer(const std::string& message, const Ports& ports) {
    util::Json j = util::parseJson(message);
    std::string type = j.is_object() ? util::textMember(j, "type") : "";
    if (type == "ping") return util::dumpJson(util::Json{{"ok", true}});
    if (type != "download") return refusal("Unknown message");
    // Nothing is started for a message that holds nothing to download.
    if (!parseBrowserOffer(message)) return refusal("No http or https link to download");

    auto sent = ports.send(message);
    if (sent) return *sent;
    if (!ports.startProgram()) return refusal("Oskeli File Explorer could not be started");
    constexpr int kStep = 100;
    for (int waited = 0; waited < ports.startWaitMs; waited += kStep) {
        ports.pause(kStep);
        sent = ports.send(message);
        if (sent) return *sent;
    }
    return refusal("Oskeli File Explorer did not answer");
}

}  // namespace relay
