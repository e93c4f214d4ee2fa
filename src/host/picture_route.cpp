#include "host/picture_route.h"

#include "host/content_type.h"
#include "host/web_host.h"
#include "platform/paths.h"
#include "util/url_query.h"

PictureFile openPicture(std::string_view url, std::string_view base) {
    PictureFile answer;
    if (url.substr(0, base.size()) != base) return answer;
    const std::string target(url.substr(0, url.find('#')));
    std::string path;
    if (!util::strictQueryParam(target, "path", path)) return answer;
    auto native = platform::toNativePath(path);
    if (!native || !platform::isAbsoluteNative(native->text())) return answer;  // only absolute paths name a picture
    auto opened = platform::openRegularForRead(*native);
    if (!opened) return answer;
    if (opened->size > kMaxPictureBytes) {
        platform::closeFile(opened->handle);
        return answer;
    }
    answer.ok = true;
    answer.contentType = contentTypeFor(native->text());
    answer.file = *opened;
    return answer;
}

std::vector<std::pair<std::string, std::string>> pictureHeaders(const std::string& contentType) {
    return {{"Content-Type", contentType},
            {"X-Content-Type-Options", "nosniff"},
            {"Content-Security-Policy", kPictureCsp},
            {"Cache-Control", "no-store"}};
}
