#pragma once
// Cryptographic hashes of byte streams, fed piece by piece.
#include <cstddef>
#include <memory>
#include <string>

namespace platform {

// md5 only names files (the shared thumbnail cache's), never checks content.
enum class DigestKind { sha256, sha512, md5 };

struct DigestContext;  // the hash library's running state

struct Hasher {
    explicit Hasher(DigestKind kind);
    ~Hasher();
    Hasher(const Hasher&) = delete;
    Hasher& operator=(const Hasher&) = delete;
    DigestKind kind;
    void update(const char* data, size_t n);
    // The raw digest bytes; the hasher is spent afterwards.
    std::string finish();

private:
    std::unique_ptr<DigestContext> ctx_;
};

}  // namespace platform
