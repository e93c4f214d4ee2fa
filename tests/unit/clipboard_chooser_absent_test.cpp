// Linux has no system clipboard and no "Open with" chooser at the platform layer (the desktop
// window brings its own of both): the calls say so, and browser mode keeps a clipboard of its own.
#include <gtest/gtest.h>

#include "host/web_host.h"
#include "platform/clipboard.h"
#include "platform/shell.h"

using platform::NativePath;

TEST(PlatformShellServices, NoSystemClipboardNorChooser) {
    EXPECT_FALSE(platform::hasSystemClipboard());
    EXPECT_EQ(platform::putClipboardFiles({NativePath::fromSystem("/tmp/a")}, true).error(), std::errc::not_supported);
    EXPECT_EQ(platform::readClipboardFiles().error(), std::errc::not_supported);
    EXPECT_EQ(platform::putClipboardText("x").error(), std::errc::not_supported);
    EXPECT_EQ(platform::readClipboardText().error(), std::errc::not_supported);
    EXPECT_FALSE(platform::hasOpenWithChooser());
    EXPECT_EQ(platform::openWithChooser(NativePath::fromSystem("/tmp/a")).error(), std::errc::not_supported);
}

TEST(PlatformShellServices, BrowserHostKeepsItsOwnClipboard) {
    auto host = makeBrowserHost(0);
    const std::vector<NativePath> files = {NativePath::fromSystem("/tmp/a"), NativePath::fromSystem("/tmp/\xc3\xa4")};
    host->setClipboardFiles(files, true);
    EXPECT_EQ(host->clipboardFiles(), files);
    EXPECT_EQ(host->clipboardText(), "");
    host->setClipboardText("text");
    EXPECT_EQ(host->clipboardText(), "text");
    EXPECT_TRUE(host->clipboardFiles().empty());
}
