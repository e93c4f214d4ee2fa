#pragma once
// A Win32 handle closed when it goes out of scope, and the openings the file calls share.
#include <windows.h>

#include <cstdint>
#include <string_view>

namespace platform::win {

class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() { reset(); }
    Handle(Handle&& o) noexcept : h_(o.h_) { o.h_ = INVALID_HANDLE_VALUE; }
    Handle& operator=(Handle&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = o.h_;
            o.h_ = INVALID_HANDLE_VALUE;
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    HANDLE release() {
        HANDLE h = h_;
        h_ = INVALID_HANDLE_VALUE;
        return h;
    }
    void reset() {
        if (*this) CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE h_ = INVALID_HANDLE_VALUE;
};

// Opens an item only to read its status, folders included, sharing it with everyone; with
// `followLinks` false a link (reparse point) is opened as itself.
Handle openForStatus(std::string_view nativePath, bool followLinks);

// Seconds since 1970-01-01 UTC of a FILETIME, rounded down.
int64_t unixSeconds(const FILETIME& t);

// True when the reparse tag marks a link: a symbolic link or a junction (mount point).
inline bool isLinkTag(DWORD tag) { return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT; }

}  // namespace platform::win
