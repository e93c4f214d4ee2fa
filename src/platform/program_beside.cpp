#include "platform/shell.h"

namespace platform {

Result<NativePath> programBeside(const std::string& name) {
    auto self = selfExecutable();
    if (!self) return self.error();
    const std::string& s = self->text();
    std::string folder = s.substr(0, s.find_last_of("/\\") + 1);
    std::string ending = s.size() > 4 && s.compare(s.size() - 4, 4, ".exe") == 0 ? ".exe" : "";
    return NativePath::fromSystem(folder + name + ending);
}

}  // namespace platform
