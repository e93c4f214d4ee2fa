// The host's own options and the page's arguments on the command line.
#include <gtest/gtest.h>

#include "host/startup.h"

namespace {
HostOptions parse(std::vector<const char*> args) {
    args.insert(args.begin(), "oskeli-file-explorer");
    return parseCommandLine(static_cast<int>(args.size()), args.data());
}
}  // namespace

TEST(CommandLine, HostOptionsAndPageArguments) {
    struct Case {
        std::vector<const char*> args;
        bool serve;
        int port;
        bool endWithPage;
        std::vector<std::string> page;
    };
    const Case cases[] = {
        {{}, false, 0, false, {}},
        {{"C:\\Users\\me", ""}, false, 0, false, {"C:\\Users\\me", ""}},
        {{"--serve"}, true, 0, false, {}},
        {{"--serve=8123", "x"}, true, 8123, false, {"x"}},
        {{"--serve", "--end-with-page", "--", "C:\\a b"}, true, 0, true, {"C:\\a b"}},
        // After "--" everything is the page's, even what looks like a host option.
        {{"--", "--serve", "--end-with-page", "--"}, false, 0, false, {"--serve", "--end-with-page", "--"}},
        {{"--serve=abc"}, false, 0, false, {"--serve=abc"}},
        {{"--unknown"}, false, 0, false, {"--unknown"}},
    };
    for (const auto& c : cases) {
        HostOptions o = parse(c.args);
        EXPECT_EQ(o.serve, c.serve);
        EXPECT_EQ(o.port, c.port);
        EXPECT_EQ(o.endWithPage, c.endWithPage);
        EXPECT_EQ(o.pageArgs, c.page);
    }
}

TEST(CommandLine, FramedBrowserModeIsBrowserModeOverTheWindowsFrames) {
    HostOptions framed = parse({"--serve-framed", "C:\\a"});
    EXPECT_TRUE(framed.serve);
    EXPECT_TRUE(framed.framed);
    EXPECT_EQ(framed.pageArgs, (std::vector<std::string>{"C:\\a"}));
    EXPECT_FALSE(parse({"--serve"}).framed);
    HostOptions after = parse({"--", "--serve-framed"});
    EXPECT_FALSE(after.serve);
    EXPECT_FALSE(after.framed);
}

TEST(CommandLine, HelpIsAHostOptionBeforeTheEndOfOptions) {
    for (const char* a : {"--help", "-h", "/?"}) {
        HostOptions o = parse({"C:\\x", a});
        EXPECT_TRUE(o.help) << a;
        EXPECT_EQ(o.pageArgs, std::vector<std::string>{"C:\\x"});
        HostOptions after = parse({"--", a});
        EXPECT_FALSE(after.help) << a;
        EXPECT_EQ(after.pageArgs, std::vector<std::string>{a});
    }
    EXPECT_NE(helpText().find("--serve=PORT"), std::string::npos);
}
