// Picture thumbnails on Windows: the shell's thumbnails are not reached yet, so the host says it
// makes none (the page then loads the pictures itself) and nothing is decoded or stored.
#include <gtest/gtest.h>

#include "host/app.h"
#include "media/thumbnail_cache.h"
#include "platform/picture_thumbnail.h"
#include "support/call_method.h"
#include "win_temp_dir.h"

TEST(WinThumbnails, TheHostMakesNoneAndThePageIsToldSo) {
    WinTempDir d;
    d.write("p.png", "\x89PNG");
    EXPECT_FALSE(platform::hasPictureThumbnails());
    auto made = media::cachedThumbnail(d.path("cache"), d.path("p.png"), 96);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error(), std::errc::not_supported);
    EXPECT_FALSE(d.exists("cache"));
    App app;
    EXPECT_EQ(callMethod(app, "request_thumbnails", util::Json::array({util::Json::array({d.native("p.png")}).dump(), 96})), "-1");
}
