#include "host/picture_answer.h"

#include "host/content_type.h"
#include "host/web_host.h"

PictureAnswer answerPicture(const platform::NativePath& file) {
    PictureAnswer answer;
    auto opened = platform::openRegularForRead(file);
    if (!opened) return answer;
    if (opened->size > kMaxPictureBytes) return answer;
    answer.found = true;
    answer.file = std::move(opened->handle);
    answer.size = opened->size;
    answer.headers = {
        {"Content-Type", contentTypeFor(file.text())},
        {"X-Content-Type-Options", "nosniff"},
        {"Content-Security-Policy", kPictureCsp},
        {"Cache-Control", "no-store"},
    };
    return answer;
}
