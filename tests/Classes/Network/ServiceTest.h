#pragma once
// A sandbox, a store in a temporary folder and the local Orchid stand-in on a free loopback port,
// with the app's service configuration pointed at it and a signed-in user.
#include "support/FolioTest.h"

#include <Foundation/NSDate.h>
#include <Foundation/NSUserDefaults.h>
#include <Foundation/Sandbox.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Main/Tools/RZUploadProvider.h>
#include <Main/Tools/RZUserInfoModel.h>

#include <OrchidLocal.h>

class ServiceTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        // The stand-in checks request dates against its own wall clock, as the service does.
        NSDate::useSystemNow();
        Sandbox::setHomeDirectory((tempDir / "home").string());
        NSUserDefaults::resetStandardUserDefaults();
        RZSqliteTool::setDatabaseDirectory((tempDir / "db").string());
        ASSERT_GT(server.start(), 0);
        RZServiceConfig::reset();
        RZServiceConfig::overrideConfiguration(server.serviceConfiguration());
        RZUploadProvider::invalidate();
        RZNetWorkTool::hooks() = {};
        userId = server.addUser("tester", "secret1", "Tester");
    }

    void TearDown() override
    {
        // Answers still in flight land before the stand-in goes away.
        runUntil([] { return false; }, 0.05);
        server.stop();
        RZUserInfoModel::removeSignIn();
        RZSqliteTool::closeDatabases();
        RZServiceConfig::reset();
        RZUploadProvider::invalidate();
        RZNetWorkTool::hooks() = {};
        NSDate::useSystemNow();
        NSUserDefaults::resetStandardUserDefaults();
        FolioTest::TearDown();
    }

    void signIn()
    {
        token = server.issueToken(userId);
        Json profile = Json::object();
        profile["Id"] = userId;
        profile["nickname"] = "Tester";
        RZUserInfoModel::archiveUserIfo(token, profile, std::nullopt);
    }

    // Waits until `count` requests to `route` have been answered and their answers handled.
    bool waitForRequests(const std::string& route, size_t count = 1)
    {
        bool seen = runUntil([&] { return server.requestsTo(route).size() >= count; });
        RunLoop::main().drain();
        return seen;
    }

    std::vector<RZLogRecord> logRecords() { return RZSqliteTool::cacheLogRecords(1000); }

    orchid::OrchidLocal server;
    int64_t userId = 0;
    std::string token;
};
