#include "host/resize_edge.h"

#include <utility>

std::optional<ResizeEdge> resizeEdgeNamed(std::string_view name) {
    static constexpr std::pair<std::string_view, ResizeEdge> kEdges[] = {
        {"left", ResizeEdge::Left},           {"right", ResizeEdge::Right},
        {"top", ResizeEdge::Top},             {"bottom", ResizeEdge::Bottom},
        {"top-left", ResizeEdge::TopLeft},    {"top-right", ResizeEdge::TopRight},
        {"bottom-left", ResizeEdge::BottomLeft}, {"bottom-right", ResizeEdge::BottomRight},
    };
    for (const auto& [n, e] : kEdges)
        if (n == name) return e;
    return std::nullopt;
}
