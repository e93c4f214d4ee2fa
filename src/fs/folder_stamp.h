#pragma once
// A folder's change stamp as the page holds it: the page keeps the stamp a folder had when it
// was listed, and a hidden tab shown again lists its folder again only when the stamp moved.
#include <string>

// The stamp of the folder at `folder` (a Windows path) as a text; "" when it is no folder that can
// be read, which equals no stamp taken while it was one.
std::string folderStampText(const std::string& folder);
