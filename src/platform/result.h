#pragma once
// How every platform function reports failure: a value or the system's error, never an errno
// int, a bool with an out parameter or an empty text. Errors compare with std::errc
// (`r.error() == std::errc::file_exists`) on every system.
#include <cerrno>
#include <system_error>
#include <utility>

namespace platform {

// An errno value (or another portable error number) as an error code.
inline std::error_code errnoError(int value) { return {value, std::generic_category()}; }
// The error the last failed C call left in errno.
inline std::error_code lastError() { return errnoError(errno); }

// The outcome of an operation that gives a value: the value, or the error why there is none.
// Neither kind may be dropped unread: handle the failure or pass it to ignoreFailure.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(std::error_code error) : error_(error) {}
    Result(std::errc error) : error_(std::make_error_code(error)) {}

    explicit operator bool() const { return !error_; }
    bool ok() const { return !error_; }
    std::error_code error() const { return error_; }

    const T& operator*() const& { return value_; }
    T& operator*() & { return value_; }
    T&& operator*() && { return std::move(value_); }
    const T* operator->() const { return &value_; }
    T* operator->() { return &value_; }
    // The value, or `fallback` after a failure.
    T valueOr(T fallback) const { return error_ ? std::move(fallback) : value_; }

private:
    T value_ {};
    std::error_code error_;
};

// The outcome of an operation that gives nothing back.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(std::error_code error) : error_(error) {}
    Result(std::errc error) : error_(std::make_error_code(error)) {}

    explicit operator bool() const { return !error_; }
    bool ok() const { return !error_; }
    std::error_code error() const { return error_; }

private:
    std::error_code error_;
};
using Status = Result<void>;

// Success for 0, else that errno value as the error.
inline Status errnoStatus(int value) { return value ? Status(errnoError(value)) : Status(); }

// Success, or the error in errno when `succeeded` is false (for C calls that set errno).
inline Status statusOf(bool succeeded) { return succeeded ? Status() : Status(lastError()); }

// Lets an outcome go unchecked on purpose. Results cannot be dropped silently; a call whose
// failure changes nothing for the user says so with this, and `why` tells the reader the reason.
template <typename T>
void ignoreFailure(const Result<T>& /*outcome*/, const char* /*why*/) {}

}  // namespace platform
