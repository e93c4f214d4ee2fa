#pragma once
// Data compiled into the executable (generated at build time).
#include <string_view>

namespace embedded {
std::string_view embeddedPage();          // the joined HTML page
std::string_view embeddedBridgeScript();  // window.backend / window.__emit
std::string_view embeddedTransportScript();  // the page side of the host transport (host/transport.js)
std::string_view embeddedIcon();          // multi-size .ico
std::string_view embeddedPdfScript();     // pdf.js (an ES module that sets globalThis.pdfjsLib)
std::string_view embeddedPdfWorkerScript();  // its decoder, run in the page (sets globalThis.pdfjsWorker)
}  // namespace embedded
