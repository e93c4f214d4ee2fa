/*
 * Checks how a download is cut into byte ranges and how those ranges are stored in and read back
 * from the resume file. The plan is tested at sizes close to where the number of ranges changes,
 * the encoder against its exact text, and the decoder against ranges that do not describe the
 * file. The tests work on values in memory, without a server or files, so they do not depend on
 * each other.
 */
#include <gtest/gtest.h>

#include "downloads/part_file.h"

TEST(SegmentPlan, PartsExamples) {
    struct Case {
        int64_t total;
        size_t n;
        // The length of each range but the last, which is total / n rounded down; the last also
        // takes the remainder. For 100000003 bytes in 8 ranges q is 12500000 and the last range is
        // 12500003 long.
        int64_t q;
    } cases[] = {
        {5 * 1048576, 1, 5 * 1048576},
        {8 * 1048576 - 1, 1, 8 * 1048576 - 1},
        {10485760, 4, 2621440},
        {32 * 1048576 - 1, 4, (32 * 1048576 - 1) / 4},
        {100000003, 8, 12500000},
        {256LL * 1048576, 12, 256LL * 1048576 / 12},
    };
    for (const auto& c : cases) {
        auto segs = planSegments(c.total);
        ASSERT_EQ(segs.size(), c.n) << c.total;
        for (size_t i = 0; i < segs.size(); ++i) {
            EXPECT_EQ(segs[i].Start, static_cast<int64_t>(i) * c.q);
            // Ends are inclusive, so a range stops one byte before the next one starts and the
            // last stops at total - 1.
            EXPECT_EQ(segs[i].End, i + 1 == segs.size() ? c.total - 1 : static_cast<int64_t>(i + 1) * c.q - 1);
            EXPECT_EQ(segs[i].Done, 0);
        }
    }
    // The same size again with plain numbers, independent of the formula above: 7 * 12500000 =
    // 87500000.
    auto eight = planSegments(100000003);
    EXPECT_EQ(eight.back().Start, 87500000);
    EXPECT_EQ(eight.back().End, 100000002);
}

TEST(PartFile, ExactJsonAndRoundTrip) {
    partInfo p{"http://h/a?x=1&y=<2>", 10485760, {{0, 2621439, 524288}, {2621440, 10485759, 0}}};
    std::string text = encodePart(p);
    EXPECT_EQ(text,
              "{\"url\":\"http://h/a?x=1\\u0026y=\\u003c2\\u003e\",\"total\":10485760,\"segs\":["
              "{\"start\":0,\"end\":2621439,\"done\":524288},{\"start\":2621440,\"end\":10485759,\"done\":0}]}");
    auto back = decodePart(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->URL, p.URL);
    EXPECT_EQ(back->Total, p.Total);
    ASSERT_EQ(back->Segs.size(), 2u);
    EXPECT_EQ(back->Segs[0].Done, 524288);
}

// A range holds end - start + 1 bytes: 0 to 4 is 5 bytes, so a `done` of 5 is allowed and 6 is
// not. A missing `done` is refused too, not read as 0.
TEST(PartFile, UntrustworthyContentIsRejected) {
    const char* bad[] = {
        "", "null", "[]", "{\"url\":1,\"total\":5,\"segs\":[]}",
        "{\"url\":\"u\",\"total\":10,\"segs\":[{\"start\":0,\"end\":10,\"done\":0}]}",   // past the end
        "{\"url\":\"u\",\"total\":10,\"segs\":[{\"start\":0,\"end\":4,\"done\":6}]}",    // more done than length
        "{\"url\":\"u\",\"total\":10,\"segs\":[{\"start\":-1,\"end\":4,\"done\":0}]}",
        "{\"url\":\"u\",\"total\":10,\"segs\":[{\"start\":0,\"end\":4}]}",
        // ranges that do not cover the file exactly once: "all complete" would leave bytes unwritten
        "{\"url\":\"u\",\"total\":10,\"segs\":[{\"start\":0,\"end\":4,\"done\":5}]}",   // stops short
        "{\"url\":\"u\",\"total\":10,\"segs\":[{\"start\":5,\"end\":9,\"done\":5}]}",   // starts late
        "{\"url\":\"u\",\"total\":10,\"segs\":[{\"start\":0,\"end\":3,\"done\":4},"
        "{\"start\":5,\"end\":9,\"done\":5}]}",  // gap
        "{\"url\":\"u\",\"total\":10,\"segs\":[{\"start\":0,\"end\":5,\"done\":6},"
        "{\"start\":5,\"end\":9,\"done\":5}]}",  // overlap
        "{\"url\":\"u\",\"total\":10,\"segs\":[{\"start\":5,\"end\":9,\"done\":5},"
        "{\"start\":0,\"end\":4,\"done\":5}]}",  // out of order
    };
    for (const char* t : bad) EXPECT_FALSE(decodePart(t)) << t;
    // An empty list of ranges is accepted, although it covers nothing; the rule of covering the
    // file applies once there are ranges.
    auto empty = decodePart("{\"url\":\"u\",\"total\":10,\"segs\":[]}");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->Segs.empty());
}
