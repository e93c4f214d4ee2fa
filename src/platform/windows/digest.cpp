#include "platform/digest.h"

#include <windows.h>
#include <bcrypt.h>

#include <stdexcept>

namespace platform {

struct DigestContext {
    BCRYPT_ALG_HANDLE alg = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    ~DigestContext() {
        if (hash) BCryptDestroyHash(hash);
        if (alg) BCryptCloseAlgorithmProvider(alg, 0);
    }
};

Hasher::Hasher(DigestKind k) : kind(k), ctx_(std::make_unique<DigestContext>()) {
    const wchar_t* algo = k == DigestKind::sha256 ? BCRYPT_SHA256_ALGORITHM
                          : k == DigestKind::sha512 ? BCRYPT_SHA512_ALGORITHM
                          : k == DigestKind::sha1   ? BCRYPT_SHA1_ALGORITHM
                                                    : BCRYPT_MD5_ALGORITHM;
    if (BCryptOpenAlgorithmProvider(&ctx_->alg, algo, nullptr, 0) != 0 ||
        BCryptCreateHash(ctx_->alg, &ctx_->hash, nullptr, 0, nullptr, 0, 0) != 0)
        throw std::runtime_error("no hash");
}

Hasher::~Hasher() = default;

void Hasher::update(const char* data, size_t n) {
    while (n > 0) {
        ULONG step = static_cast<ULONG>(std::min<size_t>(n, 1u << 30));
        BCryptHashData(ctx_->hash, reinterpret_cast<PUCHAR>(const_cast<char*>(data)), step, 0);
        data += step;
        n -= step;
    }
}

std::string Hasher::finish() {
    std::string out(digestSize(kind), '\0');
    BCryptFinishHash(ctx_->hash, reinterpret_cast<PUCHAR>(out.data()), static_cast<ULONG>(out.size()), 0);
    return out;
}

}  // namespace platform
