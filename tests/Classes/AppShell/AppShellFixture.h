#pragma once
// The app shell's fixture (on top of FolioTest's sandbox, defaults and clock): an empty process-wide
// sign-in record, the store's databases in the test's sandbox, the app keys from the bundle and every
// SDK stand-in reset.
#include "support/FolioTest.h"

#include <Foundation/NSDate.h>
#include <Foundation/NSUserDefaults.h>
#include <Foundation/Sandbox.h>
#include <Main/Other/RZAppKeys.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <SDK/QQ/QQApiInterface.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <SDK/Umeng/UMFeedback.h>
#include <SDK/Umeng/UMPush.h>
#include <SDK/WeChat/WXApi.h>
#include <SDK/Weibo/WeiboSDK.h>

class AppShellFixture : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        RZSqliteTool::setDatabaseDirectory((homeDir / "Library" / "Databases").string());
        RZSqliteTool::setSignedInUserID(0);
        RZAppKeys::setConfiguration(nullptr);
        WXApi::reset();
        QQApiInterface::reset();
        WeiboSDK::reset();
        UMAnalytics::reset();
        UMPush::reset();
        UMFeedback::reset();
        RZUserInfoModel::removeSignIn();
    }

    // Records every change of the process-wide record's haveNewMessage into `seen` while the
    // returned guard lives (the record outlives the test; its observers must not).
    struct Observation {
        Observable<bool>::ObservationID id = 0;
        ~Observation() { RZUserInfoModel::shareUserinfoModel()->haveNewMessage.removeObservation(id); }
    };
    [[nodiscard]] std::unique_ptr<Observation> observeNewMessage(std::vector<bool>& seen)
    {
        auto o = std::make_unique<Observation>();
        o->id = RZUserInfoModel::shareUserinfoModel()->haveNewMessage.observe([&seen](const bool& now, const bool&) { seen.push_back(now); });
        return o;
    }

    void TearDown() override
    {
        RZUserInfoModel::removeSignIn();
        RZSqliteTool::closeDatabases();
        FolioTest::TearDown();
    }
};
