#pragma once
// The digests a downloaded file must match: one named by its link (a "sha256=" value in the URL's
// fragment, which is never sent to the server) and those its server announces (Repr-Digest,
// Digest), and the check of the finished file against them.
#include <map>
#include <string>
#include <vector>

#include "platform/digest.h"

struct ExpectedDigest {
    platform::DigestKind kind;
    std::string bytes;  // raw digest
    bool operator==(const ExpectedDigest&) const = default;
};

// "sha256=<64 hex digits>" among the "&"-separated items of the URL's fragment.
std::vector<ExpectedDigest> linkDigests(const std::string& url);
// sha-256 and sha-512 values of the "repr-digest" (":base64:" items) and "digest" (plain base64)
// headers, names in lower case; other algorithms and malformed values are passed over.
std::vector<ExpectedDigest> headerDigests(const std::map<std::string, std::string>& headers);
// Adds the digests of `more` that `list` does not hold yet.
void addDigests(std::vector<ExpectedDigest>& list, const std::vector<ExpectedDigest>& more);

// A checksum the user typed: hex digits of a SHA-256, SHA-1, MD5 or SHA-512 digest, told apart by
// their number, or led by the algorithm's name ("sha256:", "SHA-1 ", "md5="); blanks around it
// do not count.
struct TypedChecksum {
    enum State { none, digest, invalid };
    State state = none;  // none: the text is empty
    ExpectedDigest value{platform::DigestKind::sha256, ""};
};
TypedChecksum parseTypedChecksum(const std::string& text);
// "sha256:<hex>": the form the jobs file keeps, read back by parseTypedChecksum.
std::string checksumText(const ExpectedDigest& d);

enum class DigestCheck { verified, mismatch, unreadable };
// Reads the file once, feeding one hasher per kind named in `expected` (not empty).
DigestCheck checkFileDigests(const std::string& nativePath, const std::vector<ExpectedDigest>& expected);
