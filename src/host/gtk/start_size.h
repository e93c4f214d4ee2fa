#pragma once
// The window's size at start and its minimum size, fitted to the work area it opens in.

struct StartSize {
    int width = 0, height = 0;
    int minWidth = 0, minHeight = 0;
};

// `wanted` shrunk, each side on its own, to a work area of areaWidth x areaHeight: the start size
// is at most the area, and so is the minimum size. A work area without a positive size leaves
// `wanted` as it is.
StartSize fitStartSize(const StartSize& wanted, int areaWidth, int areaHeight);
