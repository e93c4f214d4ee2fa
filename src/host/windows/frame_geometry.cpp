#include "host/windows/frame_geometry.h"

#include "host/resize_edge.h"

int frameHitTest(const ScreenRect& w, int x, int y) {
    const bool top = y < w.top + kResizeBorder;
    const bool left = x < w.left + kResizeBorder;
    const bool right = x >= w.right - kResizeBorder;
    const bool bottom = y >= w.bottom - kResizeBorder;
    if (top && left) return kHitTopLeft;
    if (top && right) return kHitTopRight;
    if (bottom && left) return kHitBottomLeft;
    if (bottom && right) return kHitBottomRight;
    if (left) return kHitLeft;
    if (right) return kHitRight;
    if (top) return kHitTop;
    if (!bottom) return kHitClient;
    return kHitBottom;
}

int resizeEdgeCode(std::string_view edge) {
    auto e = resizeEdgeNamed(edge);
    if (!e) return 0;
    switch (*e) {
        case ResizeEdge::Left: return kHitLeft;
        case ResizeEdge::Right: return kHitRight;
        case ResizeEdge::Top: return kHitTop;
        case ResizeEdge::Bottom: return kHitBottom;
        case ResizeEdge::TopLeft: return kHitTopLeft;
        case ResizeEdge::TopRight: return kHitTopRight;
        case ResizeEdge::BottomLeft: return kHitBottomLeft;
        case ResizeEdge::BottomRight: return kHitBottomRight;
    }
    return 0;
}

ScreenRect WorkAreaToggle::next(const ScreenRect& current, const ScreenRect& workArea) {
    if (filling_) {
        filling_ = false;
        return saved_;
    }
    saved_ = current;
    filling_ = true;
    return workArea;
}
