// The system's secret store: a secret comes back as kept, is replaced and forgotten, and names
// keep their secrets apart. On Linux the test needs a Secret Service (tests/checks/secret_store.sh
// runs it in a session of its own with GNOME Keyring).
#include <gtest/gtest.h>

#include "platform/random.h"
#include "platform/secret_store.h"

namespace {

TEST(SecretStore, ASecretComesBackAsKeptUntilItIsForgotten) {
    const std::string name = "test/" + platform::randomHex(8), other = name + "-other";
    auto none = platform::readSecret(name);
    if (none.error() == std::errc::operation_not_supported) GTEST_SKIP() << "no Secret Service in this session";
    EXPECT_EQ(none.error(), std::errc::no_such_file_or_directory);

    const std::string secret = "pa:ss wörd\t\"'";
    ASSERT_TRUE(platform::storeSecret(name, secret));
    ASSERT_TRUE(platform::storeSecret(other, "x"));
    EXPECT_EQ(*platform::readSecret(name), secret);
    ASSERT_TRUE(platform::storeSecret(name, "second"));
    EXPECT_EQ(*platform::readSecret(name), "second");
    EXPECT_EQ(*platform::readSecret(other), "x");

    EXPECT_TRUE(platform::removeSecret(name));
    EXPECT_EQ(platform::readSecret(name).error(), std::errc::no_such_file_or_directory);
    EXPECT_TRUE(platform::removeSecret(name)) << "forgetting nothing succeeds";
    EXPECT_TRUE(platform::removeSecret(other));
}

}  // namespace
