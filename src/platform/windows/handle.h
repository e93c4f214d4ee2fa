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

// A search handle of FindFirstFileExW, closed with FindClose when it goes out of scope (also
// when a caller's callback throws).
class FindHandle {
public:
    explicit FindHandle(HANDLE h) : h_(h) {}
    ~FindHandle() {
        if (*this) FindClose(h_);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;

    HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }

private:
    HANDLE h_;
};

// Opens an item only to read its status, folders included, sharing it with everyone; with
// `followLinks` false a link (reparse point) is opened as itself.
Handle openForStatus(std::string_view nativePath, bool followLinks);

// Seconds since 1970-01-01 UTC of a FILETIME, rounded down.
int64_t unixSeconds(const FILETIME& t);

// True when the reparse tag marks a link: a name surrogate, which stands for another item
// (symbolic links, junctions and mount points, WSL symbolic links). Other reparse points (cloud
// placeholders, deduplicated or compressed files, app execution aliases) are the item itself,
// with its own length and contents.
inline bool isLinkTag(DWORD tag) { return IsReparseTagNameSurrogate(tag); }

}  // namespace platform::win
