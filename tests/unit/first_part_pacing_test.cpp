// The desktop window's pacing of a text's parts: the first goes at once, the next ones wait for a
// frame, and nothing ever goes out of order or after its text's end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/gtk/first_part_pacing.h"

namespace {

struct Page {
    std::vector<std::string> got;
    int framesAsked = 0;
    FirstPartPacing pacing{[this](std::string head, std::shared_ptr<const std::string> body) {
                               if (body) head += *body;
                               got.push_back(std::move(head));
                           },
                           [this] { ++framesAsked; }};
    void part(uint64_t text, const std::string& name) {
        std::string head = "p";
        head += std::to_string(text);
        head += ':';
        pacing.part(text, std::move(head), std::make_shared<const std::string>(name));
    }
};

using Got = std::vector<std::string>;

}  // namespace

TEST(FirstPartPacing, LaterPartsWaitForTheFrameAfterTheFirst) {
    Page page;
    page.part(1, "a");
    EXPECT_EQ(page.got, Got{"p1:a"});
    EXPECT_EQ(page.framesAsked, 1);
    page.part(1, "b");
    page.part(1, "c");
    EXPECT_EQ(page.got, Got{"p1:a"});
    EXPECT_EQ(page.pacing.heldBytes(), 2 * std::string("p1:b").size());
    page.pacing.frameShown();
    EXPECT_EQ(page.got, (Got{"p1:a", "p1:b", "p1:c"}));
    EXPECT_EQ(page.pacing.heldBytes(), 0u);
    // Once the frame is out the rest goes straight on.
    page.part(1, "d");
    EXPECT_EQ(page.got.back(), "p1:d");
    EXPECT_EQ(page.framesAsked, 1);
}

TEST(FirstPartPacing, TheEndOfATextLetsItsHeldPartsGoFirst) {
    Page page;
    page.part(1, "a");
    page.part(1, "b");
    page.pacing.message("s", std::make_shared<const std::string>("script"));  // no end: goes past
    page.pacing.message("e1:", std::make_shared<const std::string>("z"));
    EXPECT_EQ(page.got, (Got{"p1:a", "sscript", "p1:b", "e1:z"}));
    page.pacing.frameShown();  // the frame after the end changes nothing
    EXPECT_EQ(page.got.size(), 4u);
}

TEST(FirstPartPacing, ANewTextReleasesTheOneBefore) {
    Page page;
    page.part(1, "a");
    page.part(1, "b");
    page.part(2, "x");
    EXPECT_EQ(page.got, (Got{"p1:a", "p1:b", "p2:x"}));
    EXPECT_EQ(page.framesAsked, 2);
    page.part(1, "c");  // a part of the older text still coming: straight on, after the held
    page.part(2, "y");
    EXPECT_EQ(page.got, (Got{"p1:a", "p1:b", "p2:x", "p1:c", "p2:y"}));
    page.pacing.frameShown();
    EXPECT_EQ(page.got.size(), 5u);
}

TEST(FirstPartPacing, HoldsNoMoreThanItsBound) {
    Page page;
    const std::string big(FirstPartPacing::kHeldBytesAtMost / 3, 'x');
    page.part(1, "a");
    page.part(1, big);
    page.part(1, big);
    EXPECT_EQ(page.got.size(), 1u);
    page.part(1, big);
    page.part(1, big);  // over the bound: everything goes, in order
    ASSERT_EQ(page.got.size(), 5u);
    EXPECT_EQ(page.pacing.heldBytes(), 0u);
    for (size_t i = 1; i < 5; ++i) EXPECT_EQ(page.got[i], "p1:" + big);
}
