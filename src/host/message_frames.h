#pragma once
// The frames of a web view that carries everything between page and host as text messages (the
// WebView2 window: chrome.webview.postMessage one way, posted web messages the other). Host to
// page, tagged by the first character as on browser mode's socket:
//   "j" + the JSON array [name, args...] of a signal (read with JSON.parse, never run as script),
//   "t" + a signal's name, a line break and its one text argument as it is,
//   "p" + a text's number, a line break, the signal's name, a line break and one part of it,
//   "e" + the number, the count of parts, the signal's name, each followed by a line break, and
//         the last part,
//   "r" + the JSON of a call's reply ({"id", "result"|"error"}).
// Page to host: "c" + a call frame (host/call_frame.h), or "d" + {"x", "y", "move"} of a drop of
// files whose paths come with the message.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The "j" frame of a signal script (util::namedSignalScript's form); nothing for any other script.
std::optional<std::string> signalFrameOf(std::string_view script);
std::string textFrame(std::string_view name, std::string_view text);
std::string partFrame(std::string_view name, uint64_t id, std::string_view part);
std::string endFrame(std::string_view name, uint64_t id, size_t count, std::string_view last);

// The page-side transport of these frames, run before every other page-load script: defines
// window[name] for each name of the JSON array `namesJson`, each posting its call and returning
// a promise settled by the reply, and hands the host's frames to window.__emit, __textPart and
// __textEnd. Files dropped onto the page are posted with their drop point and Shift.
std::string messageTransportScript(const std::string& namesJson);
