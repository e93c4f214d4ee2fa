#include "downloads/digests.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <memory>
#include <sstream>

#include "platform/file_io.h"
#include "util/base64.h"

namespace {

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep)) parts.push_back(part);
    return parts;
}

size_t digestLength(platform::DigestKind kind) { return platform::digestSize(kind); }

std::string fromHex(const std::string& hex) {
    auto nibble = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return "";
        out += static_cast<char>(hi << 4 | lo);
    }
    return out;
}

// One "name=value" item of a digest header.
void addHeaderItem(std::vector<ExpectedDigest>& out, const std::string& item, bool structured) {
    std::string entry = trim(item.substr(0, item.find(';')));  // parameters carry nothing we use
    size_t eq = entry.find('=');
    if (eq == std::string::npos) return;
    std::string algo = lower(trim(entry.substr(0, eq)));
    std::string value = trim(entry.substr(eq + 1));
    if (structured) {
        // A byte sequence: ":base64:".
        if (value.size() < 2 || value.front() != ':' || value.back() != ':') return;
        value = value.substr(1, value.size() - 2);
    }
    platform::DigestKind kind;
    if (algo == "sha-256") kind = platform::DigestKind::sha256;
    else if (algo == "sha-512") kind = platform::DigestKind::sha512;
    else return;
    auto bytes = util::base64Decode(value);
    if (!bytes || bytes->size() != digestLength(kind)) return;
    addDigests(out, {{kind, *bytes}});
}

}  // namespace

std::vector<ExpectedDigest> linkDigests(const std::string& url) {
    size_t hash = url.find('#');
    if (hash == std::string::npos) return {};
    std::vector<ExpectedDigest> out;
    for (const auto& item : split(url.substr(hash + 1), '&')) {
        if (lower(item.substr(0, 7)) != "sha256=") continue;
        std::string hex = item.substr(7);
        if (hex.size() != 64) continue;
        std::string bytes = fromHex(hex);
        if (bytes.size() == 32) addDigests(out, {{platform::DigestKind::sha256, bytes}});
    }
    return out;
}

std::vector<ExpectedDigest> headerDigests(const std::map<std::string, std::string>& headers) {
    std::vector<ExpectedDigest> out;
    for (auto [name, structured] : {std::pair{"repr-digest", true}, {"digest", false}}) {
        auto it = headers.find(name);
        if (it == headers.end()) continue;
        for (const auto& item : split(it->second, ',')) addHeaderItem(out, item, structured);
    }
    return out;
}

void addDigests(std::vector<ExpectedDigest>& list, const std::vector<ExpectedDigest>& more) {
    for (const auto& d : more)
        if (std::find(list.begin(), list.end(), d) == list.end()) list.push_back(d);
}

DigestCheck checkFileDigests(const std::string& nativePath, const std::vector<ExpectedDigest>& expected) {
    std::vector<std::unique_ptr<platform::Hasher>> hashers;
    for (auto kind : {platform::DigestKind::sha256, platform::DigestKind::sha512, platform::DigestKind::sha1,
                      platform::DigestKind::md5})
        if (std::any_of(expected.begin(), expected.end(), [&](const ExpectedDigest& d) { return d.kind == kind; }))
            hashers.push_back(std::make_unique<platform::Hasher>(kind));

    auto opened = platform::openRegularForRead(platform::NativePath::fromSystem(nativePath));
    if (!opened) return DigestCheck::unreadable;
    const platform::FileHandle& f = opened->handle;
    std::string buf(4 << 20, '\0');
    int64_t pos = 0;
    for (;;) {
        auto n = platform::readAt(f, buf.data(), buf.size(), pos);
        if (!n) return DigestCheck::unreadable;
        if (*n == 0) break;
        for (auto& h : hashers) h->update(buf.data(), static_cast<size_t>(*n));
        pos += *n;
    }
    opened->handle.reset();

    std::map<platform::DigestKind, std::string> got;
    for (auto& h : hashers) got[h->kind] = h->finish();
    for (const auto& d : expected)
        if (got[d.kind] != d.bytes) return DigestCheck::mismatch;
    return DigestCheck::verified;
}

TypedChecksum parseTypedChecksum(const std::string& text) {
    TypedChecksum out;
    size_t a = text.find_first_not_of(" \t\r\n"), b = text.find_last_not_of(" \t\r\n");
    if (a == std::string::npos) return out;
    std::string s = lower(text.substr(a, b - a + 1));
    // An algorithm may lead ("sha256:…", "SHA-1 …", "md5=…"); without one the length says which.
    struct Named {
        const char* name;
        platform::DigestKind kind;
    } names[] = {{"sha-256", platform::DigestKind::sha256}, {"sha256", platform::DigestKind::sha256},
                 {"sha-512", platform::DigestKind::sha512}, {"sha512", platform::DigestKind::sha512},
                 {"sha-1", platform::DigestKind::sha1},     {"sha1", platform::DigestKind::sha1},
                 {"md5", platform::DigestKind::md5}};
    std::optional<platform::DigestKind> named;
    for (const auto& n : names) {
        std::string p = n.name;
        if (s.rfind(p, 0) == 0 && s.size() > p.size() && std::strchr(":= ", s[p.size()])) {
            named = n.kind;
            s = s.substr(p.size() + 1);
            s.erase(0, s.find_first_not_of(' '));
            break;
        }
    }
    std::string bytes = s.size() % 2 == 0 ? fromHex(s) : "";
    out.state = TypedChecksum::invalid;
    if (bytes.empty() || bytes.size() * 2 != s.size()) return out;
    for (auto kind : {platform::DigestKind::sha256, platform::DigestKind::sha1, platform::DigestKind::md5,
                      platform::DigestKind::sha512}) {
        if (platform::digestSize(kind) != bytes.size() || (named && *named != kind)) continue;
        out.state = TypedChecksum::digest;
        out.value = {kind, bytes};
        return out;
    }
    return out;
}

std::string checksumText(const ExpectedDigest& d) {
    static const char* hex = "0123456789abcdef";
    std::string name = d.kind == platform::DigestKind::sha256   ? "sha256"
                       : d.kind == platform::DigestKind::sha512 ? "sha512"
                       : d.kind == platform::DigestKind::sha1   ? "sha1"
                                                                : "md5";
    std::string out = name + ":";
    for (unsigned char c : d.bytes) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}
