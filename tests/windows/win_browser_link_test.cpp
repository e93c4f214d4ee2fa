// The Windows parts of downloads from the browser and of the secrets: the named pipe the native
// messaging host hands the program its messages on, the browsers' registry keys that point at
// the host manifests, and the Credential Manager as the secret store.
#include <gtest/gtest.h>

#include "platform/browser_hosts.h"
#include "platform/handoff_channel.h"
#include "platform/random.h"
#include "platform/secret_store.h"
#include "platform/windows/registry.h"
#include "platform/windows/text_wide.h"

namespace {

TEST(WinHandoffPipe, AMessageGetsItsAnswerAndOneProgramListens) {
    const std::string channel = platform::handoffChannelName("C:\\Users\\test-" + platform::randomHex(6));
    EXPECT_EQ(platform::sendHandoff(channel, "x", 1000).error(), std::errc::connection_refused);
    auto listener = platform::listenForHandoffs(channel, [](const std::string& m) { return "got " + m; });
    ASSERT_TRUE(listener) << listener.error().message();
    std::string big(200000, 'b');
    for (const std::string& m : {std::string("{\"a\":1}"), big}) {
        auto answer = platform::sendHandoff(channel, m, 5000);
        ASSERT_TRUE(answer) << answer.error().message();
        EXPECT_EQ(*answer, "got " + m);
    }
    EXPECT_EQ(platform::listenForHandoffs(channel, [](const std::string&) { return ""; }).error(),
              std::errc::file_exists);
    listener->reset();
    EXPECT_EQ(platform::sendHandoff(channel, "x", 1000).error(), std::errc::connection_refused);
}

TEST(WinBrowserHosts, TheBrowsersKeyNamesTheManifest) {
    platform::BrowserHostPlace place{
        "test", false, platform::NativePath::fromSystem("C:\\x\\host.json"),
        "Software\\Oskeli Test " + platform::randomHex(6) + "\\NativeMessagingHosts\\app.test"};
    ASSERT_TRUE(platform::pointBrowserKey(place));
    EXPECT_EQ(platform::win::keyValue(platform::win::widen(place.registryKey), L""), std::wstring(L"C:\\x\\host.json"));
    platform::win::deleteKeyRecursive(
        platform::win::widen(place.registryKey.substr(0, place.registryKey.find('\\', 9))));
}

TEST(WinSecretStore, ASecretComesBackAsKeptUntilItIsForgotten) {
    const std::string name = "test/" + platform::randomHex(8);
    EXPECT_EQ(platform::readSecret(name).error(), std::errc::no_such_file_or_directory);
    ASSERT_TRUE(platform::storeSecret(name, "pa:ss wörd"));
    EXPECT_EQ(*platform::readSecret(name), "pa:ss wörd");
    ASSERT_TRUE(platform::storeSecret(name, "second"));
    EXPECT_EQ(*platform::readSecret(name), "second");
    EXPECT_TRUE(platform::removeSecret(name));
    EXPECT_EQ(platform::readSecret(name).error(), std::errc::no_such_file_or_directory);
    EXPECT_TRUE(platform::removeSecret(name));
}

}  // namespace
