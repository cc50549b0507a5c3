#pragma once
// The sign-in screens on the headless host against the local stand-in: the whole app launched past
// the onboarding, WeChat's and Weibo's web APIs pointed at the stand-in, the social apps' stand-ins
// reset, every log line kept, and helpers to open the sign-in screen, type into fields and read the
// toasts.
#include "Classes/AppShell/AppFixture.h"
#include "Classes/UIKit/UIKitTestSupport.h"

#include <Foundation/Log.h>
#include <HUD/HUDView.h>
#include <Login/RZLoginController.h>
#include <Login/RZOrchidLoginController.h>
#include <Main/Other/RZAppKeys.h>
#include <Main/Other/RZHUDToast.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <Profile/Controller/RZSettingUserInfoController.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <SDK/Umeng/UMPush.h>
#include <SDK/WeChat/WXApi.h>
#include <SDK/Weibo/WeiboSDK.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITextField.h>

#include <algorithm>
#include <mutex>

using namespace uikit_test;

class LoginFixture : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        WXApi::reset();
        WeiboSDK::reset();
        Json config = RZAppKeys::configuration();
        config["WeChat"]["APIBase"] = server.baseURL() + "/wechat";
        config["Weibo"]["APIBase"] = server.baseURL() + "/weibo";
        RZAppKeys::setConfiguration(config);
        Log::setSink([this](LogLevel, const std::string& line) {
            std::lock_guard lock(logMutex);
            logLines.push_back(line);
        });
        // The photographs in a known order: 1, 2, 3, 4, 1, ...
        RZLoginController::photographDraw() = [this] { return draws++ % 4 + 1; };
    }
    void TearDown() override
    {
        RZLoginController::photographDraw() = [] { return int(arc4random_uniform(4)) + 1; };
        Log::toStandardError();
        RZAppKeys::setConfiguration(nullptr);
        WXApi::reset();
        WeiboSDK::reset();
        AppFixture::TearDown();
    }

    // The tab bar's Profile tab, signed out: the sign-in screen, presented, with its first
    // appearance begun. `success` counts the success callback's runs.
    std::shared_ptr<RZLoginController> openSignIn()
    {
        if (!tabBar())
            launchToTabBar();
        tabBar()->tabButtonTapped(1);
        advance(0.6);
        auto login = std::dynamic_pointer_cast<RZLoginController>(front());
        EXPECT_TRUE(login) << "in front: " << frontName();
        if (login) {
            auto select = login->sucessBlock;
            login->setSucessBlock([this, select] {
                ++successes;
                if (select)
                    select();
            });
        }
        return login;
    }
    // The account screen pushed from the sign-in screen.
    std::shared_ptr<RZOrchidLoginController> openAccount(const std::shared_ptr<RZLoginController>& login)
    {
        // The buttons take no touches while they fade in (2.0 s after the first appearance).
        advance(2);
        EXPECT_TRUE(host->tap(login->orchidLoginBtn));
        advance(0.6);
        auto account = std::dynamic_pointer_cast<RZOrchidLoginController>(front());
        EXPECT_TRUE(account) << "in front: " << frontName();
        return account;
    }
    // Types into a field as a person does: a tap on it, then the keys.
    void typeInto(const std::shared_ptr<UITextField>& field, const std::string& text)
    {
        host->tap(field);
        host->typeText(text);
    }
    // Signs in on the account screen with the given account and waits for the answers.
    void signInWith(const std::shared_ptr<RZOrchidLoginController>& account, const std::string& name, const std::string& password)
    {
        typeInto(account->userNameTextField, name);
        typeInto(account->passwordTextField, password);
        host->tap(account->loginBtn);
        // The answers land with the clock standing (a toast stays up for its 0.7 s).
        settle([&] { return !server.requestsTo("/api/User/Login").empty(); });
        settle([] { return false; }, 0.3);
    }

    // The texts of the HUDs showing anywhere on screen.
    std::vector<std::string> toasts()
    {
        std::vector<std::string> out;
        for (const auto& hud : host->findAllByClass<HUDView>())
            if (hud->isShowing())
                out.push_back(hud->labelText().value_or(""));
        return out;
    }
    bool toastShows(const std::string& text)
    {
        auto all = toasts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    // Waits (real time, the clock standing still) for a toast.
    bool waitForToast(const std::string& text, double seconds = 5) { return settle([&] { return toastShows(text); }, seconds); }
    std::vector<std::string> logs()
    {
        std::lock_guard lock(logMutex);
        return logLines;
    }
    // Whether a screen is presented over the tab bar's stack (the sign-in stack).
    bool presented() const
    {
        auto t = tabBar();
        return t && (t->presentedViewController() || (t->navigationController() && t->navigationController()->presentedViewController()));
    }
    // Types key by key, as a keyboard sends them (each key is its own change).
    void typeKeys(const std::string& text)
    {
        size_t i = 0;
        while (i < text.size()) {
            size_t n = 1;
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c >= 0xF0) n = 4; else if (c >= 0xE0) n = 3; else if (c >= 0xC0) n = 2;
            host->typeText(text.substr(i, n));
            i += n;
        }
    }

    int successes = 0;
    int draws = 0;
    std::mutex logMutex;
    std::vector<std::string> logLines;
};
