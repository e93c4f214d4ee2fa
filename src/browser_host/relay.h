#pragma once
// The browsers' native messaging host (oskeli-browser-host): the browser starts it for the
// Oskeli extension and talks to it over its standard streams; it hands each download message to
// the running program over the profile's hand-off channel, starting the program when none runs.
#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/result.h"

namespace relay {

// Messages from the browser are at most 1 MiB (what the browsers send a host); longer ones end
// the host, as the browser would.
inline constexpr uint32_t kMostMessageBytes = 1 << 20;

// One native messaging frame: the length as four bytes in the machine's order, then the JSON.
// Nothing at the end of the stream or for a frame longer than kMostMessageBytes.
std::optional<std::string> readFrame(std::istream& in);
void writeFrame(std::ostream& out, const std::string& json);

// Whether the browser started the host for the Oskeli extension: Chromium passes the caller's
// origin as the first argument, Firefox the manifest's path and then the extension's id.
bool callerAllowed(const std::vector<std::string>& args);

struct Ports {
    // Hands the message to the running program; its answer, or the error of the channel.
    std::function<platform::Result<std::string>(const std::string&)> send;
    // Starts the program; false when it cannot be started.
    std::function<bool()> startProgram;
    // Waits the given milliseconds (between tries while the program starts).
    std::function<void(int)> pause;
    int startWaitMs = 20000;  // how long a program that was started may take to listen
};

// The answer to one message of the extension:
// {"type":"ping"} -> {"ok":true}; {"type":"download", ...} -> the program's answer, or
// {"accepted":false,"error":...} when the message holds nothing to download or the program
// could not be reached.
std::string answer(const std::string& message, const Ports& ports);

}  // namespace relay
