#pragma once
// The edge and corner names that a resize may start on.
#include <optional>
#include <string_view>

enum class ResizeEdge { Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

// Exactly "left", "right", "top", "bottom", "top-left", "top-right", "bottom-left" and
// "bottom-right"; any other text (other case, blanks) has no edge.
std::optional<ResizeEdge> resizeEdgeNamed(std::string_view name);
