#include "core/glob.h"

#include <gtest/gtest.h>

TEST(Glob, VersionTextsTravelUnchanged)
{
    EXPECT_EQ(qv::AppVersion, "0.0.0.168");
    EXPECT_EQ(qv::AppPlatform, "win64");
    EXPECT_EQ(qv::AppChannel, "R");
}
