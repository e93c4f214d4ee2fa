// A resume never mixes two versions of a file: the validator kept in the resume file, If-Range on
// every range, and a fresh start when the server's file changed; digests from the link or the
// server checked on the finished file.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "downloads/digests.h"
#include "downloads/part_file.h"
#include "downloads/validator.h"
#include "platform/digest.h"
#include "support/download_fixture.h"
#include "support/http_test_server.h"
#include "util/base64.h"
#include "util/json_read.h"

namespace {
constexpr int64_t MB = 1048576;

int64_t doneIn(const partInfo& p) {
    int64_t d = 0;
    for (const auto& s : p.Segs) d += s.Done;
    return d;
}

std::string rawFromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// The server's file and the validator it names, both replaceable while the test runs. A range
// request whose If-Range names another validator gets the whole file (200), as a server that
// honours If-Range answers.
struct VersionedFile {
    std::mutex mu;
    std::string header;  // "ETag", "Last-Modified" or "" (no validator)
    std::string value;
    int64_t rate = 0;    // bytes per second of every body; 0 = full speed
    std::function<void(const TestRequest&)> onRequest;

    Plan plan(const TestRequest& r) {
        if (onRequest) onRequest(r);
        std::lock_guard lk(mu);
        Plan p;
        p.bytesPerSecond = rate;
        if (!header.empty()) p.headers.push_back(header + ": " + value);
        auto ifRange = r.headers.find("if-range");
        if (ifRange != r.headers.end() && ifRange->second != value) p.ignoreRange = true;
        return p;
    }
    void set(const std::string& v, int64_t bytesPerSecond) {
        std::lock_guard lk(mu);
        value = v;
        rate = bytesPerSecond;
    }
};

std::vector<std::string> toasts(DownloadFixture& f) {
    std::lock_guard lk(f.rec.mu);
    std::vector<std::string> out;
    for (const auto& s : f.rec.got)
        if (s.name == "error_toast") out.push_back(s.args[0].get<std::string>());
    return out;
}

util::Json rowOf(DownloadFixture& f, const std::string& id) {
    for (const auto& r : util::parseJson(downloadsJSON(*f.dl)))
        if (r["id"] == id) return r;
    return {};
}

struct ValidatorKind {
    const char* header;
    const char* first;
    const char* second;
};
const ValidatorKind kETag{"ETag", "\"v1-abc\"", "\"v2-def\""};
const ValidatorKind kLastModified{"Last-Modified", "Tue, 01 Dec 2026 10:00:00 GMT", "Wed, 02 Dec 2026 11:30:00 GMT"};
const ValidatorKind kNone{"", "", ""};
}  // namespace

// The toast of a download that starts over because its file changed on the server.
const std::string kFileChangedToast = "The file changed on the server; downloading it again";

TEST(FileVersions, ChangedBetweenSessions) {
    // A paused download, the program quits, the file is replaced on the server, the same link is
    // added again. With a validator the job starts over (toast, the new file whole); without one
    // it resumes as it always has, judged by URL and size alone.
    struct Case {
        const char* what;
        ValidatorKind kind;
        int64_t newSize;
        bool startsOver;
    } cases[] = {
        {"etag", kETag, 10 * MB, true},
        {"last-modified", kLastModified, 10 * MB, true},
        {"etag, new size", kETag, 10 * MB + 7, true},
        {"no validator", kNone, 10 * MB, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string before = makePayload(10 * MB, 21), after = makePayload(c.newSize, 22);
        TestServer srv(before);
        VersionedFile file;
        file.header = c.kind.header;
        file.set(c.kind.first, 256 * 1024);
        srv.setPlan([&](const TestRequest& r) { return file.plan(r); });

        DownloadFixture f;
        std::string id = f.add(srv.url(), "v.bin");
        ASSERT_TRUE(f.waitFor([&] {
            auto p = loadPart(f.nativeTarget("v.bin"));
            return p && doneIn(*p) > 0;
        }));
        auto firstPart = loadPart(f.nativeTarget("v.bin"));
        ASSERT_TRUE(firstPart);
        EXPECT_EQ(firstPart->Validator, c.kind.first);
        pauseDownload(*f.dl, f.rec.emitter, id);
        ASSERT_TRUE(f.waitStatus(id, "paused"));
        ASSERT_TRUE(f.waitIdle());
        for (auto& r : srv.requests()) {
            if (r.method != "GET" || r.headers["range"] == "bytes=0-0") continue;
            if (c.kind.header[0]) {
                EXPECT_EQ(r.headers["if-range"], c.kind.first);
            } else {
                EXPECT_EQ(r.headers.count("if-range"), 0u);
            }
        }
        f.restart();

        srv.setPayload(after);
        file.set(c.kind.second, 0);
        ASSERT_TRUE(f.waitFor([&] { return srv.openConnections() == 0; }));  // the old run's bodies
        size_t seen = srv.requests().size();
        int64_t sentBefore = srv.bodyBytesSent();
        std::string again = f.add(srv.url(), "v.bin");
        ASSERT_TRUE(f.waitCompleted(again));
        std::string got = f.home.read("dl/v.bin");
        std::vector<std::string> expectedToasts;
        if (c.startsOver) {
            EXPECT_TRUE(got == after);
            // The whole new file came again (a connection cut short by a split or a second
            // connection near the end may add a few bytes more).
            EXPECT_GE(srv.bodyBytesSent() - sentBefore, c.newSize);
            expectedToasts.push_back(kFileChangedToast);
        } else {
            // Only what was missing came: the part fetched before the change stays.
            EXPECT_LT(srv.bodyBytesSent() - sentBefore, c.newSize);
            EXPECT_EQ(static_cast<int64_t>(got.size()), c.newSize);
        }
        EXPECT_EQ(toasts(f), expectedToasts);
        auto requests = srv.requests();
        for (size_t i = seen; i < requests.size(); ++i) {
            if (requests[i].method != "GET" || requests[i].headers["range"] == "bytes=0-0") continue;
            if (c.kind.header[0]) {
                EXPECT_EQ(requests[i].headers["if-range"], c.kind.second);
            } else {
                EXPECT_EQ(requests[i].headers.count("if-range"), 0u);
            }
        }
    }
}

TEST(FileVersions, ChangedDuringTheRun) {
    // The server names one version in its first answer and has another by the time the ranges
    // are asked for: the If-Range answers are whole files (200), nothing of them is written at a
    // range's offset, and the job starts over from byte 0 with the new version.
    for (const auto& kind : {kETag, kLastModified}) {
        SCOPED_TRACE(kind.header);
        std::string before = makePayload(10 * MB, 31), after = makePayload(10 * MB, 32);
        TestServer srv(before);
        VersionedFile file;
        file.header = kind.header;
        file.set(kind.first, 0);
        std::once_flag flip;
        file.onRequest = [&](const TestRequest& r) {
            if (r.method == "HEAD") return;
            std::call_once(flip, [&] {
                srv.setPayload(after);
                file.set(kind.second, 0);
            });
        };
        srv.setPlan([&](const TestRequest& r) { return file.plan(r); });

        DownloadFixture f;
        std::string id = f.add(srv.url(), "d.bin");
        ASSERT_TRUE(f.waitCompleted(id));
        EXPECT_TRUE(f.home.read("dl/d.bin") == after);
        EXPECT_EQ(toasts(f), std::vector<std::string>{kFileChangedToast});
        bool askedForOldVersion = false;
        for (auto& r : srv.requests())
            if (r.headers["if-range"] == kind.first) askedForOldVersion = true;
        EXPECT_TRUE(askedForOldVersion);
    }
}

TEST(FileVersions, FileThatChangesOnEveryAnswerFails) {
    std::string payload = makePayload(10 * MB, 41);
    TestServer srv(payload);
    std::atomic<int> n{0};
    srv.setPlan([&](const TestRequest&) {
        Plan p;
        p.headers.push_back("ETag: \"e" + std::to_string(n++) + "\"");
        return p;
    });
    DownloadFixture f;
    std::string id = f.add(srv.url(), "e.bin");
    ASSERT_TRUE(f.waitStatus(id, "failed"));
    EXPECT_EQ(f.historySize(), 0u);
}

TEST(Digests, FinishedFileIsCheckedAgainstLinkAndServer) {
    std::string payload = makePayload(10 * MB + 3, 51);
    std::string sha256 = sha256Hex(payload);
    std::string wrong = sha256Hex("something else");
    auto reprDigest = [](const std::string& hex) {
        return "Repr-Digest: sha-256=:" + util::base64Encode(rawFromHex(hex)) + ":";
    };
    std::string sha512;  // of the payload, for the older Digest header
    {
        platform::Hasher h(platform::DigestKind::sha512);
        h.update(payload.data(), payload.size());
        sha512 = util::base64Encode(h.finish());
    }
    struct Case {
        const char* what;
        bool ranges;
        std::string fragment;  // appended to the URL
        std::string header;
        bool verified;         // otherwise: no digest at all (completed) or a mismatch (failed)
        bool mismatch;
    } cases[] = {
        {"link, segmented", true, "#sha256=" + sha256, "", true, false},
        {"link in upper case after another item, single stream", false, "#x=1&sha256=" + [&] {
             std::string up = sha256;
             for (auto& ch : up) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
             return up;
         }(), "", true, false},
        {"Repr-Digest, single stream", false, "", reprDigest(sha256), true, false},
        {"Digest SHA-512 among others, segmented", true, "", "Digest: MD5=abc, SHA-512=" + sha512, true, false},
        {"wrong link", true, "#sha256=" + wrong, "", false, true},
        {"wrong Repr-Digest, single stream", false, "", reprDigest(wrong), false, true},
        {"right link, wrong server digest", true, "#sha256=" + sha256, reprDigest(wrong), false, true},
        {"no digest", true, "", "", false, false},
        {"malformed digest values are passed over", true, "#sha256=12ab", "Repr-Digest: sha-256=:???:", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestServer srv(payload);
        srv.setPlan([&](const TestRequest&) {
            Plan p;
            p.acceptRanges = c.ranges;
            p.ignoreRange = !c.ranges;
            if (!c.header.empty()) p.headers.push_back(c.header);
            return p;
        });
        DownloadFixture f;
        std::string id = f.add(srv.url() + c.fragment, "f.bin");
        ASSERT_FALSE(id.empty());
        for (auto& r : srv.requests()) EXPECT_EQ(r.target, "/file");
        if (c.mismatch) {
            ASSERT_TRUE(f.waitStatus(id, "failed"));
            ASSERT_TRUE(f.waitIdle());
            util::Json row = rowOf(f, id);
            EXPECT_EQ(row["info"], "Checksum does not match");
            EXPECT_EQ(row["error"], "Checksum does not match");
            EXPECT_EQ(row["verified"], false);
            // The bytes stay for the user to look at, under a name that says what is wrong with
            // them, and the row names that file; a retry fetches them anew.
            EXPECT_EQ(row["name"], "f (checksum mismatch).bin");
            EXPECT_EQ(row["path"], f.folder() + "\\f (checksum mismatch).bin");
            EXPECT_EQ(static_cast<int64_t>(f.home.read("dl/f (checksum mismatch).bin").size()),
                      static_cast<int64_t>(payload.size()));
            EXPECT_FALSE(f.home.exists("dl/f.bin"));
            EXPECT_FALSE(f.home.exists("dl/f.bin.oskdl"));
            EXPECT_EQ(f.historySize(), 0u);
            for (const auto& s : f.rec.got) {
                if (s.name == "download_complete") {
                    EXPECT_EQ(s.args[1], "failed");
                }
            }
        } else {
            ASSERT_TRUE(f.waitCompleted(id));
            ASSERT_TRUE(f.waitIdle());  // the history file is written after the job leaves the table
            util::Json hist = util::parseJson(f.home.read(".oskelifile_downloads.json"));
            util::Json row = rowOf(f, id);
            EXPECT_EQ(row["status"], "completed");
            EXPECT_EQ(row["verified"], c.verified);
            EXPECT_EQ(hist[0].contains("verified"), c.verified);
            if (c.verified) {
                EXPECT_EQ(hist[0].back(), true);  // the last key of the entry
            }
            EXPECT_EQ(sha256Hex(f.home.read("dl/f.bin")), sha256);
        }
        for (auto& r : srv.requests()) EXPECT_EQ(r.target, "/file");  // the fragment never leaves
    }
}

TEST(Digests, RetryAfterMismatchFetchesTheFileAgain) {
    std::string payload = makePayload(10 * MB, 61);
    TestServer srv(payload);
    std::atomic<bool> wrong{true};
    srv.setPlan([&](const TestRequest&) {
        Plan p;
        std::string hex = sha256Hex(wrong ? std::string("x") : payload);
        p.headers.push_back("Repr-Digest: sha-256=:" + util::base64Encode(rawFromHex(hex)) + ":");
        return p;
    });
    DownloadFixture f;
    std::string id = f.add(srv.url(), "r.bin");
    ASSERT_TRUE(f.waitStatus(id, "failed"));
    ASSERT_TRUE(f.waitIdle());
    int64_t sent = srv.bodyBytesSent();
    wrong = false;
    retryDownload(*f.dl, f.rec.emitter, id);
    EXPECT_EQ(rowOf(f, id)["error"], "");
    EXPECT_EQ(rowOf(f, id)["name"], "r.bin") << "the download goes to its own name again";
    ASSERT_TRUE(f.waitCompleted(id));
    EXPECT_EQ(srv.bodyBytesSent() - sent, 10 * MB);
    EXPECT_EQ(rowOf(f, id)["verified"], true);
    EXPECT_EQ(sha256Hex(f.home.read("dl/r.bin")), sha256Hex(payload));
    EXPECT_TRUE(f.home.exists("dl/r (checksum mismatch).bin")) << "the file set aside stays the user's";
}

TEST(Digests, TypedChecksumsAreReadByLengthOrName) {
    const std::string sha256(64, 'a'), sha1(40, 'b'), md5(32, 'C');
    struct Case {
        std::string text;
        TypedChecksum::State state;
        platform::DigestKind kind;
        size_t bytes;
    } cases[] = {
        {"", TypedChecksum::none, platform::DigestKind::sha256, 0},
        {"  \t ", TypedChecksum::none, platform::DigestKind::sha256, 0},
        {sha256, TypedChecksum::digest, platform::DigestKind::sha256, 32},
        {"  " + sha1 + "\n", TypedChecksum::digest, platform::DigestKind::sha1, 20},
        {md5, TypedChecksum::digest, platform::DigestKind::md5, 16},
        {"SHA-256: " + sha256, TypedChecksum::digest, platform::DigestKind::sha256, 32},
        {"sha1=" + sha1, TypedChecksum::digest, platform::DigestKind::sha1, 20},
        {"MD5 " + md5, TypedChecksum::digest, platform::DigestKind::md5, 16},
        {"sha512:" + std::string(128, '0'), TypedChecksum::digest, platform::DigestKind::sha512, 64},
        {"md5:" + sha1, TypedChecksum::invalid, platform::DigestKind::sha256, 0},  // the name and length disagree
        {std::string(63, 'a'), TypedChecksum::invalid, platform::DigestKind::sha256, 0},
        {std::string(62, 'a') + "zz", TypedChecksum::invalid, platform::DigestKind::sha256, 0},
        {std::string(48, 'a'), TypedChecksum::invalid, platform::DigestKind::sha256, 0},  // no such length
        {"sha256:", TypedChecksum::invalid, platform::DigestKind::sha256, 0},
    };
    for (const auto& c : cases) {
        TypedChecksum t = parseTypedChecksum(c.text);
        EXPECT_EQ(t.state, c.state) << c.text;
        if (c.state != TypedChecksum::digest) continue;
        EXPECT_EQ(t.value.kind, c.kind) << c.text;
        EXPECT_EQ(t.value.bytes.size(), c.bytes) << c.text;
        // The jobs file's form reads back as the same digest.
        EXPECT_EQ(parseTypedChecksum(checksumText(t.value)).value, t.value) << c.text;
    }
}

TEST(Digests, SHA1AndMD5OfKnownText) {
    for (auto [kind, want] : {std::pair{platform::DigestKind::sha1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
                              std::pair{platform::DigestKind::md5, "900150983cd24fb0d6963f7d28e17f72"}}) {
        platform::Hasher h(kind);
        h.update("ab", 2);
        h.update("c", 1);
        EXPECT_EQ(h.finish(), rawFromHex(want));
    }
}

TEST(Digests, ATypedChecksumIsCheckedWhenTheDownloadEnds) {
    std::string payload = makePayload(3 * MB + 5, 71);
    auto digestOf = [&](platform::DigestKind kind) {
        platform::Hasher h(kind);
        h.update(payload.data(), payload.size());
        return h.finish();
    };
    std::string otherSha1 = digestOf(platform::DigestKind::sha1);
    otherSha1[0] = static_cast<char>(otherSha1[0] ^ 1);
    struct Case {
        const char* what;
        ExpectedDigest expected;
        bool match;
    } cases[] = {
        {"SHA-256", {platform::DigestKind::sha256, digestOf(platform::DigestKind::sha256)}, true},
        {"SHA-1", {platform::DigestKind::sha1, digestOf(platform::DigestKind::sha1)}, true},
        {"MD5", {platform::DigestKind::md5, digestOf(platform::DigestKind::md5)}, true},
        {"another SHA-1", {platform::DigestKind::sha1, otherSha1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestServer srv(payload);
        DownloadFixture f;
        f.home.write("dl/t (checksum mismatch).bin", "an earlier one");
        std::vector<std::string> before = f.rowIds();
        startExternalDownloadFast(*f.dl, f.rec.emitter, srv.url(), "t.bin", f.folder(), {c.expected});
        std::string id;
        for (const auto& r : f.rowIds())
            if (std::find(before.begin(), before.end(), r) == before.end()) id = r;
        ASSERT_FALSE(id.empty());
        if (c.match) {
            ASSERT_TRUE(f.waitCompleted(id));
            EXPECT_EQ(rowOf(f, id)["verified"], true);
            EXPECT_EQ(f.home.read("dl/t.bin"), payload);
            continue;
        }
        ASSERT_TRUE(f.waitStatus(id, "failed"));
        ASSERT_TRUE(f.waitIdle());
        EXPECT_EQ(rowOf(f, id)["error"], "Checksum does not match");
        // The name that says so was taken: the next one is.
        EXPECT_EQ(rowOf(f, id)["name"], "t (checksum mismatch 2).bin");
        EXPECT_EQ(f.home.read("dl/t (checksum mismatch 2).bin"), payload);
        EXPECT_EQ(f.home.read("dl/t (checksum mismatch).bin"), "an earlier one");
        EXPECT_FALSE(f.home.exists("dl/t.bin"));
    }
}
