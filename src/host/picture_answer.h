#pragma once
// What every web host sends for a local picture the page asks for: one policy, whatever carries
// the answer (the loopback server, the desktop window's picture scheme, a web view's resource
// request). Only a regular file of at most kMaxPictureBytes is served; its type comes from its
// extension, never from its bytes, and it is never run as a document.
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_io.h"
#include "platform/native_path.h"

// A reader that takes nothing of a picture for this long is given up on, so that readers which
// never read cannot hold the threads that send pictures.
constexpr std::chrono::milliseconds kPictureSendLimit{60000};

struct PictureAnswer {
    bool found = false;  // false: "not found", with no content and none of the headers below
    platform::FileHandle file;  // open for reading when found
    int64_t size = 0;           // bytes to send from the start of `file`
    std::vector<std::pair<std::string, std::string>> headers;  // name and value, in order
    std::chrono::milliseconds sendLimit = kPictureSendLimit;
};

// Opens the file without waiting (a pipe or device is refused after the open, so a name swapped
// between a look-up and the open changes nothing) and says what to send.
PictureAnswer answerPicture(const platform::NativePath& file);
