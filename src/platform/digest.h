#pragma once
// Cryptographic hashes of byte streams, fed piece by piece.
#include <cstddef>
#include <memory>
#include <string>

namespace platform {

enum class DigestKind { sha256, sha512, sha1, md5 };
// Bytes of a digest of this kind.
inline size_t digestSize(DigestKind k) {
    switch (k) {
        case DigestKind::sha256: return 32;
        case DigestKind::sha512: return 64;
        case DigestKind::sha1: return 20;
        case DigestKind::md5: return 16;
    }
    return 0;
}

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
