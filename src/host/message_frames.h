#pragma once
// The frames of a web view that carries everything between page and host as text messages (the
// WebView2 window: chrome.webview.postMessage one way, posted web messages the other). Host to
// page: the messages of the core's transport (host/transport.js), each as one text, and
// "j" + the JSON array [name, args...] of a signal (read with JSON.parse, never run as script).
// Page to host: "c" + a call frame (host/call_frame.h), or "d" + {"x", "y", "move"} of a drop of
// files whose paths come with the message.
#include <optional>
#include <string>
#include <string_view>

// The "j" frame of a signal script (util::namedSignalScript's form); nothing for any other script.
std::optional<std::string> signalFrameOf(std::string_view script);

// The transport adapter (host/web_port.h) over window.chrome.webview: reads "j" frames itself
// and hands the others to the transport; posts calls as "c" frames, and files dropped onto the
// page with their drop point and Shift as a "d" frame.
std::string messageTransportAdapter();

// The page-side transport over these frames, with the bound names of the JSON array `namesJson`.
std::string messageTransportScript(const std::string& namesJson);
