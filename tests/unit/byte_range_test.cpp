#include <gtest/gtest.h>

#include "media/byte_range.h"
#include "media/media_type.h"

namespace {

using media::ByteRange;

TEST(ByteRange, ReadsSingleRangesOfAFile) {
    struct Case {
        const char* header;
        int64_t size;
        ByteRange::Kind kind;
        int64_t start, end;
    };
    constexpr auto W = ByteRange::Whole, P = ByteRange::Partial, U = ByteRange::Unsatisfiable;
    const Case cases[] = {
        {"", 1000, W, 0, -1},
        {"   ", 1000, W, 0, -1},
        {"bytes=0-99", 1000, P, 0, 99},
        {"bytes=0-", 1000, P, 0, 999},
        {"bytes=500-2000", 1000, P, 500, 999},
        {"bytes=999-", 1000, P, 999, 999},
        {"bytes=-500", 1000, P, 500, 999},
        {"bytes=-1000", 1000, P, 0, 999},
        {"bytes=-5000", 1000, P, 0, 999},
        {"BYTES=1-2", 1000, P, 1, 2},
        {"bytes= 1 - 2 ", 1000, P, 1, 2},
        {"bytes=0-1,5-9", 1000, P, 0, 1},
        {"bytes=2000-3000, 10-19", 1000, P, 10, 19},
        {"bytes=0-99999999999999999999999", 1000, P, 0, 999},
        {"bytes=1000-", 1000, U, 0, -1},
        {"bytes=1000-1000", 1000, U, 0, -1},
        {"bytes=99999999999999999999999-", 1000, U, 0, -1},
        {"bytes=5-2", 1000, U, 0, -1},
        {"bytes=-0", 1000, U, 0, -1},
        {"bytes=2000-,3000-", 1000, U, 0, -1},
        {"bytes=0-", 0, U, 0, -1},
        {"bytes=-5", 0, U, 0, -1},
        {"bytes=0-0", 0, U, 0, -1},
        {"bytes=", 1000, W, 0, -1},
        {"bytes=abc-def", 1000, W, 0, -1},
        {"bytes=-", 1000, W, 0, -1},
        {"bytes=5", 1000, W, 0, -1},
        {"bytes=+5-9", 1000, W, 0, -1},
        {"bytes=-5-9", 1000, W, 0, -1},
        {"bytes=0-1,x", 1000, W, 0, -1},
        {"0-99", 1000, W, 0, -1},
        {"items=0-99", 1000, W, 0, -1},
    };
    for (const auto& c : cases) {
        ByteRange r = media::parseRange(c.header, c.size);
        EXPECT_EQ(r.kind, c.kind) << c.header;
        if (c.kind == P) {
            EXPECT_EQ(r.start, c.start) << c.header;
            EXPECT_EQ(r.end, c.end) << c.header;
        }
    }
}

TEST(MediaType, ByTheExtensionOfTheLastElement) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\v\\CLIP.MP4", "video/mp4"},         {"a.mkv", "video/x-matroska"}, {"a.webm", "video/webm"},
        {"a.avi", "video/x-msvideo"},             {"a.mov", "video/quicktime"},  {"a.m4v", "video/mp4"},
        {"a.wmv", "video/x-ms-wmv"},              {"a.flv", "video/x-flv"},      {"a.mpg", "video/mpeg"},
        {"a.MPEG", "video/mpeg"},                 {"a.mp3", "audio/mpeg"},       {"a.wav", "audio/wav"},
        {"a.flac", "audio/flac"},                 {"a.ogg", "audio/ogg"},        {"a.m4a", "audio/mp4"},
        {"a.aac", "audio/aac"},                   {"a.wma", "audio/x-ms-wma"},   {"a.Opus", "audio/ogg"},
        {"C:\\v.mp4\\noext", "application/octet-stream"},
        {"/v.mp4/noext", "application/octet-stream"},
        {"a.txt", "application/octet-stream"},
        {"mp4", "application/octet-stream"},
        {"a.mp4.part", "application/octet-stream"},
    };
    for (auto [path, type] : cases) EXPECT_EQ(media::mediaTypeFor(path), type) << path;
}

}  // namespace
