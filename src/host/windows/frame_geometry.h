#pragma once
// The borderless window's geometry, apart from the window system: which part of the frame a point
// is on, the resize edges the page names, and the toggle between the work area and the rectangle
// the window had before.
#include <cstdint>
#include <string_view>

struct ScreenRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const ScreenRect&) const = default;
};

// Hit-test codes, as the window system numbers them.
enum HitCode : int {
    kHitClient = 1,
    kHitCaption = 2,
    kHitLeft = 10,
    kHitRight = 11,
    kHitTop = 12,
    kHitTopLeft = 13,
    kHitTopRight = 14,
    kHitBottom = 15,
    kHitBottomLeft = 16,
    kHitBottomRight = 17,
};

constexpr int kResizeBorder = 6;

// The code of the screen point (x, y) of a window at `window`: within kResizeBorder pixels of an
// edge it is that edge (corners first), else the client area. Never the caption: the window moves
// only when the page asks.
int frameHitTest(const ScreenRect& window, int x, int y);

// The screen point packed in a mouse message's lParam: two signed 16-bit numbers, so a display
// left of or above the primary one gives negative values.
inline int pointX(intptr_t lParam) { return static_cast<int16_t>(static_cast<uint16_t>(lParam & 0xFFFF)); }
inline int pointY(intptr_t lParam) { return static_cast<int16_t>(static_cast<uint16_t>((lParam >> 16) & 0xFFFF)); }

// The hit-test code a resize from the named edge starts with ("left", ..., "bottom-right", exact
// case); 0 for any other name.
int resizeEdgeCode(std::string_view edge);

// Filling the work area and back: the first call saves the window's rectangle and answers the
// work area, the next answers the saved rectangle, whatever moves came between.
class WorkAreaToggle {
public:
    ScreenRect next(const ScreenRect& current, const ScreenRect& workArea);
    bool filling() const { return filling_; }

private:
    bool filling_ = false;
    ScreenRect saved_;
};
