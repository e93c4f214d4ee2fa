#pragma once
// Local pictures shown by a web view that asks the host for each request under its own private
// address: what may be served and with which headers.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_io.h"

struct PictureFile {
    bool ok = false;
    std::string contentType;
    platform::OpenedFile file;  // open when ok; the caller closes it
};

// The file that `url` names: `base` followed by the query value "path" holding an absolute page
// path, percent-encoded. Only regular files of at most kMaxPictureBytes are opened.
PictureFile openPicture(std::string_view url, std::string_view base);

// The headers of a picture answer: its type by extension, never sniffed, never run as a document,
// never cached.
std::vector<std::pair<std::string, std::string>> pictureHeaders(const std::string& contentType);
