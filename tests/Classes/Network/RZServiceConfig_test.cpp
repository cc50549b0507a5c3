// The service settings every request reads: the bundle's file with the overrides laid over it,
// kept between reads and made again whenever an override or a reset changes them.
#include "support/FolioTest.h"

#include <Main/Tools/RZServiceConfig.h>

namespace {

class RZServiceConfigTest : public FolioTest {
protected:
    void TearDown() override
    {
        RZServiceConfig::reset();
        FolioTest::TearDown();
    }
};

} // namespace

TEST_F(RZServiceConfigTest, OverridesAndResetsReachTheNextRead)
{
    RZServiceConfig::reset();
    const std::string fromFile = RZServiceConfig::mainBase();
    const double fileTimeout = RZServiceConfig::timeoutInterval();
    EXPECT_GT(fileTimeout, 0);

    RZServiceConfig::overrideConfiguration(Json { { "main", "http://127.0.0.1:9/main///" }, { "timeout", 2.5 } });
    EXPECT_EQ(RZServiceConfig::mainBase(), "http://127.0.0.1:9/main") << "trailing slashes dropped";
    EXPECT_DOUBLE_EQ(RZServiceConfig::timeoutInterval(), 2.5);
    RZServiceConfig::overrideConfiguration(Json { { "timeout", 7 } });
    EXPECT_DOUBLE_EQ(RZServiceConfig::timeoutInterval(), 7) << "a later override wins";
    EXPECT_EQ(RZServiceConfig::mainBase(), "http://127.0.0.1:9/main") << "and keeps the earlier ones";
    EXPECT_EQ(RZServiceConfig::setting("timeout").value_or(Json()), Json(7));
    RZServiceConfig::overrideConfiguration(Json { { "timeout", -1 } });
    EXPECT_DOUBLE_EQ(RZServiceConfig::timeoutInterval(), 60) << "a time-out that is no time falls back";

    RZServiceConfig::reset();
    EXPECT_EQ(RZServiceConfig::mainBase(), fromFile);
    EXPECT_DOUBLE_EQ(RZServiceConfig::timeoutInterval(), fileTimeout);
}
