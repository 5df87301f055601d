#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace qv;

namespace {

// A name of this test's own, so parallel runs and a running qv never meet.
std::string uniqueName(const char* what)
{
    return std::string("qv-test-") + what + "-" + std::to_string(::getpid());
}

} // namespace

TEST(InstanceMessage, BytesOfTheHandOver)
{
    EXPECT_EQ(InstanceMessage({}), "s");
    EXPECT_EQ(InstanceMessage({ "a", "b" }), "\"a\" \"b\" ");
    EXPECT_EQ(InstanceMessage({ "x", "y z" }), "\"x\" \"y z\" ");
    EXPECT_EQ(InstanceMessage({ "" }), "\"\" ");
}

TEST(SingleInstance, FirstClaimsLaterOnesHandOver)
{
    const std::string name = uniqueName("claim");
    SingleInstance first(name);
    ASSERT_EQ(first.claimOrHandOver("unused"), SingleInstance::Role::First);
    ASSERT_GE(first.fd(), 0);
    EXPECT_FALSE(first.readMessage()); // nothing waits yet

    for (const char* message : { "s", "\"x\" \"y z\" ", "s" }) {
        SingleInstance later(name);
        EXPECT_EQ(later.claimOrHandOver(message), SingleInstance::Role::Second);
        EXPECT_EQ(later.fd(), -1);
    }
    EXPECT_EQ(first.readMessage(), "s");
    EXPECT_EQ(first.readMessage(), "\"x\" \"y z\" ");
    EXPECT_EQ(first.drain(), 1);
    EXPECT_EQ(first.drain(), 0);
}

TEST(SingleInstance, NameIsFreeAgainWhenTheHolderEnds)
{
    const std::string name = uniqueName("release");
    {
        SingleInstance first(name);
        ASSERT_EQ(first.claimOrHandOver("s"), SingleInstance::Role::First);
    }
    SingleInstance next(name);
    EXPECT_EQ(next.claimOrHandOver("s"), SingleInstance::Role::First);
}

TEST(SingleInstance, LargeAndEmptyMessagesArriveWhole)
{
    const std::string name = uniqueName("sizes");
    SingleInstance first(name);
    ASSERT_EQ(first.claimOrHandOver("s"), SingleInstance::Role::First);
    const std::string large(60000, 'q');
    SingleInstance(name).claimOrHandOver(large);
    SingleInstance(name).claimOrHandOver("");
    EXPECT_EQ(first.readMessage(), large);
    EXPECT_EQ(first.readMessage(), "");
    EXPECT_FALSE(first.readMessage());
}

TEST(SingleInstance, NamesArePerUser)
{
    const std::string name = instanceSocketName();
    EXPECT_TRUE(name.ends_with("." + std::to_string(::getuid()))) << name;
    EXPECT_TRUE(name.starts_with("NuvikRudavKrastelPavoDormanich") || std::getenv("QV_INSTANCE_NAME")) << name;
}

TEST(SingleInstance, UnusableNameFails)
{
    SingleInstance tooLong(std::string(200, 'n'));
    EXPECT_EQ(tooLong.claimOrHandOver("s"), SingleInstance::Role::Failed);
}
