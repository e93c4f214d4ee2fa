#include "platform/origin_mark.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>

namespace platform {
namespace {

constexpr const char* kOrigin = "user.xdg.origin.url";
constexpr const char* kReferrer = "user.xdg.referrer.url";

std::optional<std::string> attribute(const NativePath& file, const char* name) {
    std::string value(4096, '\0');
    for (int tries = 0; tries < 3; ++tries) {
        ssize_t n = ::getxattr(file.text().c_str(), name, value.data(), value.size());
        if (n >= 0) return value.substr(0, static_cast<size_t>(n));
        if (errno != ERANGE) return std::nullopt;
        ssize_t need = ::getxattr(file.text().c_str(), name, nullptr, 0);
        if (need < 0) return std::nullopt;
        value.assign(static_cast<size_t>(need) + 1, '\0');
    }
    return std::nullopt;
}

Status setAttribute(const NativePath& file, const char* name, const std::string& value) {
    if (value.empty()) {
        // A mark from elsewhere replaces the whole mark: no referrer of an earlier one stays.
        if (::removexattr(file.text().c_str(), name) != 0 && errno != ENODATA) return lastError();
        return {};
    }
    return statusOf(::setxattr(file.text().c_str(), name, value.data(), value.size(), 0) == 0);
}

}  // namespace

std::optional<OriginMark> readOriginMark(const NativePath& file) {
    if (file.empty()) return std::nullopt;
    auto origin = attribute(file, kOrigin);
    if (!origin) return std::nullopt;
    return OriginMark{3, *origin, attribute(file, kReferrer).value_or("")};
}

Status putOriginMark(const NativePath& file, const OriginMark& mark) {
    if (file.empty()) return std::errc::no_such_file_or_directory;
    auto put = [&] {
        Status s = setAttribute(file, kOrigin, urlForMark(mark.hostUrl));
        return s ? setAttribute(file, kReferrer, urlForMark(mark.referrerUrl)) : s;
    };
    Status s = put();
    // User attributes need write permission: a read-only file of the user's own (an extracted
    // entry stored read-only, say) is made writable for the mark and read-only again.
    struct stat st {};
    if (s || s.error() != std::errc::permission_denied || ::stat(file.text().c_str(), &st) != 0 ||
        (st.st_mode & S_IWUSR) || ::chmod(file.text().c_str(), (st.st_mode & 07777) | S_IWUSR) != 0)
        return s;
    s = put();
    ::chmod(file.text().c_str(), st.st_mode & 07777);
    return s;
}

}  // namespace platform
