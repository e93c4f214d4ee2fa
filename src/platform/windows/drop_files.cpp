#include "platform/windows/drop_files.h"

#include <shlobj.h>

#include <cstring>

#include "platform/paths.h"
#include "platform/windows/text_wide.h"

namespace platform::win {

std::string dropFilesBlock(const std::vector<NativePath>& files) {
    std::wstring list;
    for (const auto& f : files) {
        if (!isAbsoluteNative(f.text()) || f.text().find('\0') != std::string::npos) continue;
        list += systemPath(f.text());
        list += L'\0';
    }
    if (list.empty()) return {};
    list += L'\0';  // the empty name that ends the list
    std::string block(sizeof(DROPFILES) + list.size() * sizeof(wchar_t), '\0');
    DROPFILES head{};
    head.pFiles = sizeof(DROPFILES);
    head.fWide = TRUE;
    std::memcpy(block.data(), &head, sizeof head);
    std::memcpy(block.data() + sizeof head, list.data(), list.size() * sizeof(wchar_t));
    return block;
}

HGLOBAL globalCopy(const std::string& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size());
    if (!block) return nullptr;
    if (void* at = GlobalLock(block)) {
        std::memcpy(at, bytes.data(), bytes.size());
        GlobalUnlock(block);
    }
    return block;
}

}  // namespace platform::win
