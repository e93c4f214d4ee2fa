#pragma once

namespace platform {
// True when the machine has a GPU that a web view can render with. Without one, its GL is a
// software renderer, and drawing the page on the CPU directly is far faster than through it.
bool hasRenderDevice();
}  // namespace platform
