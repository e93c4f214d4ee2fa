#pragma once
// The two kinds of path in this program. Above platform/, host, services and page speak
// Windows-form paths ("C:\Users\me\a.txt"), held as text. A NativePath is a path in the system's
// own form (UTF-8), the only form platform calls take: it is made from a page path only by
// platform::toNativePath and turned back only by platform::toWindows (platform/paths.h), so a
// native path cannot reach the page by mistake, nor a page path a system call.
#include <string>
#include <string_view>
#include <utility>

namespace platform {

std::string joinNative(std::string_view nativeFolder, std::string_view name);
std::string nativeParentOf(std::string_view nativePath);
std::string nativeNameOf(std::string_view nativePath);

class NativePath {
public:
    NativePath() = default;  // names nothing

    // A path the system itself gave (a folder listing, the trash, the temporary folder), or one
    // that code not yet moved to NativePath holds as text. Never a page path: see toNativePath.
    static NativePath fromSystem(std::string text) { return NativePath(std::move(text)); }

    // The system's text of the path, for platform implementations and programs started with it.
    const std::string& text() const { return text_; }
    bool empty() const { return text_.empty(); }

    // The folder's entry `name`.
    NativePath operator/(std::string_view name) const { return NativePath(joinNative(text_, name)); }
    // The folder holding the item; the root is its own parent.
    NativePath parent() const { return NativePath(nativeParentOf(text_)); }
    // The item's own name.
    std::string name() const { return nativeNameOf(text_); }

    bool operator==(const NativePath&) const = default;

private:
    explicit NativePath(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

}  // namespace platform
