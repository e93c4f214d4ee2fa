#include "host/gtk/start_size.h"

#include <algorithm>

StartSize fitStartSize(const StartSize& wanted, int areaWidth, int areaHeight) {
    StartSize s = wanted;
    if (areaWidth > 0) {
        s.width = std::min(s.width, areaWidth);
        s.minWidth = std::min(s.minWidth, areaWidth);
    }
    if (areaHeight > 0) {
        s.height = std::min(s.height, areaHeight);
        s.minHeight = std::min(s.minHeight, areaHeight);
    }
    return s;
}
