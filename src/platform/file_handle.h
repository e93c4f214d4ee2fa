#pragma once
// An open file (or, inside the Linux platform code, any descriptor) owned by one object, which
// closes it exactly once: when it goes out of scope, is reset or is assigned another.
#include <cstdint>
#include <utility>

namespace platform {

class FileHandle {
public:
    // A descriptor on Linux, a HANDLE on Windows; -1 (INVALID_HANDLE_VALUE there) is none.
    using Native = intptr_t;
    static constexpr Native kNone = -1;

    FileHandle() = default;
    // Takes the handle over; a negative descriptor (a failed open) is none.
    explicit FileHandle(Native native) : native_(native < 0 ? kNone : native) {}
    ~FileHandle() { reset(); }
    FileHandle(FileHandle&& other) noexcept : native_(other.release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept {
        if (this != &other) {
            reset();
            native_ = other.release();
        }
        return *this;
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    explicit operator bool() const { return native_ != kNone; }
    Native get() const { return native_; }
    // The descriptor as the Linux calls take it.
    int fd() const { return static_cast<int>(native_); }
    // Lets go of the handle without closing it: the caller owns it from now on.
    Native release() { return std::exchange(native_, kNone); }
    // Closes the handle now (nothing when there is none).
    void reset() {
        if (*this) closeNative(release());
    }

private:
    // The system's close, once per handle.
    static void closeNative(Native native);

    Native native_ = kNone;
};

}  // namespace platform
