#include "platform/digest.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace platform {

struct DigestContext {
    EVP_MD_CTX* md = nullptr;
    ~DigestContext() { EVP_MD_CTX_free(md); }
};

Hasher::Hasher(DigestKind k) : kind(k), ctx_(std::make_unique<DigestContext>()) {
    ctx_->md = EVP_MD_CTX_new();
    const EVP_MD* algo = k == DigestKind::sha256 ? EVP_sha256()
                         : k == DigestKind::sha512 ? EVP_sha512()
                         : k == DigestKind::sha1   ? EVP_sha1()
                                                   : EVP_md5();
    if (!ctx_->md || EVP_DigestInit_ex(ctx_->md, algo, nullptr) != 1) throw std::runtime_error("no hash");
}

Hasher::~Hasher() = default;

void Hasher::update(const char* data, size_t n) { EVP_DigestUpdate(ctx_->md, data, n); }

std::string Hasher::finish() {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    EVP_DigestFinal_ex(ctx_->md, out, &len);
    return std::string(reinterpret_cast<const char*>(out), len);
}

}  // namespace platform
