// The names of atomic saves' temporary files: the same on every system.
#include "platform/atomic_file.h"
#include "platform/paths.h"

namespace platform {
namespace {

constexpr std::string_view kTempMark = ".oskeli-tmp-";

std::string hiddenPrefix(const std::string& name) {
    return (name.starts_with('.') ? name : "." + name) + std::string(kTempMark);
}

bool allDigits(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

NativePath atomicTempName(const NativePath& target, std::string_view digits) {
    std::string name = hiddenPrefix(target.name()) + std::string(digits);
    std::string folder = nativeParentOf(target.text());
    return NativePath::fromSystem(folder == "." ? name : joinNative(folder, name));
}

bool isAtomicTempOf(std::string_view entry, const std::string& targetName) {
    const std::string current = hiddenPrefix(targetName), legacy = targetName + ".tmp";
    if (entry.starts_with(current)) return allDigits(entry.substr(current.size()));
    if (entry.starts_with(legacy)) return allDigits(entry.substr(legacy.size()));
    return false;
}

}  // namespace platform
