#pragma once
// The app shell against the local Orchid stand-in: a real HTTP server on loopback, the service
// configuration pointed at it, and helpers to sign a user in through the real sign-in road.
#include "AppShellFixture.h"

#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZUploadProvider.h>

#include <OrchidLocal.h>

class ServiceFixture : public AppShellFixture {
protected:
    void SetUp() override
    {
        AppShellFixture::SetUp();
        // The test's wall clock stands in 2015; the stand-in checks request dates against real time.
        server.setDateTolerance(20 * 365 * 86400);
        ASSERT_GT(server.start(), 0);
        RZServiceConfig::overrideConfiguration(server.serviceConfiguration());
        RZNetWorkTool::hooks() = {};
        // An upload grant cached by an earlier test names that test's stand-in, long gone.
        RZUploadProvider::invalidate();
    }
    void TearDown() override
    {
        // Answers still on their way land before the sandbox goes.
        runUntil([] { return false; }, 0.05);
        RZNetWorkTool::hooks() = {};
        RZUploadProvider::invalidate();
        server.stop();
        RZServiceConfig::reset();
        AppShellFixture::TearDown();
    }

    // Signs `name` in through "/api/User/Login?v=2" (creating the account) and waits for it.
    int64_t signIn(const std::string& name = "folio", const std::string& password = "folio123")
    {
        int64_t id = server.addUser(name, password, name);
        bool done = false;
        RZNetWorkTool::OrchidLoginWithUserName(name, password, [&](int64_t, const Json&) { done = true; });
        EXPECT_TRUE(runUntil([&] { return done; }));
        auto record = RZUserInfoModel::takeUserToken();
        EXPECT_TRUE(record && record->isSignedIn());
        if (record && record->ID != id) {
            // The account road stores only the token and the name; the summary gives the ID.
            record->ID = id;
            RZUserInfoModel::archiveUserModel(record);
        }
        return id;
    }

    orchid::OrchidLocal server;
};
