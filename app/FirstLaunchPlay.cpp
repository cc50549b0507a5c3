#include "FirstLaunchPlay.h"

#include <Foundation/NSBundle.h>
#include <Foundation/NSData.h>
#include <Foundation/RunLoop.h>
#include <Foundation/Sandbox.h>
#include <Host/HeadlessHost.h>
#include <Main/Controller/RZNavigationController.h>
#include <Main/Controller/RZPlaceholderController.h>
#include <Main/Controller/RZTabBarController.h>
#include <Main/Other/RZQuickCreate.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UITabBarController.h>
#include <UIKit/UIViewController.h>
#include <UIKit/UIWindow.h>

#include <cstdio>
#include <filesystem>

namespace {

class Player {
public:
    Player(HeadlessHost& host, std::string folder) : m_host(host), m_folder(std::move(folder)) { }

    // Lets animations and answers land (for `settle` seconds), then writes the screen.
    bool shoot(const std::string& name, double settle = 0.8)
    {
        m_host.advance(settle);
        char file[160];
        std::snprintf(file, sizeof file, "%02d-%s.png", ++m_count, name.c_str());
        const std::string path = (std::filesystem::path(m_folder) / file).string();
        bool ok = m_host.screenshot(path);
        std::printf("folio: %s %s\n", ok ? "screenshot" : "cannot write", path.c_str());
        m_ok = m_ok && ok;
        return ok;
    }
    bool waitFor(const std::function<bool()>& done, double seconds = 10)
    {
        for (double t = 0; t < seconds; t += 0.1) {
            if (done())
                return true;
            m_host.advance(0.1);
        }
        return done();
    }
    // The frontmost screen: the presented one, else the top of the stacks.
    std::shared_ptr<RZPlaceholderController> front() const
    {
        auto app = UIApplication::sharedApplication();
        auto c = app ? app->frontViewController() : nullptr;
        for (;;) {
            if (auto nav = std::dynamic_pointer_cast<UINavigationController>(c))
                c = nav->topViewController();
            else if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(c))
                c = tabs->selectedViewController();
            else
                return std::dynamic_pointer_cast<RZPlaceholderController>(c);
        }
    }
    bool ok() const { return m_ok; }
    HeadlessHost& host() { return m_host; }

private:
    HeadlessHost& m_host;
    std::string m_folder;
    int m_count = 0;
    bool m_ok = true;
};

// The bundle's sample photos, copied where the photo picker would put them.
std::vector<std::string> pickedPhotos()
{
    std::vector<std::string> out;
    for (const char* name : { "hophoto.jpg", "work_pic.jpg", "hogetphoto.jpg" }) {
        auto src = NSBundle::mainBundle()->pathForResource(name);
        auto bytes = src ? NSData::dataWithContentsOfFile(*src) : std::nullopt;
        if (!bytes)
            continue;
        const std::string dst = Sandbox::cachesDirectory() + "/picked-" + name;
        if (NSData::writeToFile(*bytes, dst))
            out.push_back(dst);
    }
    return out;
}

} // namespace

namespace FirstLaunchPlay {

int run(const HostLaunch& launch, const std::function<void()>& launchApp, const std::string& username, const std::string& password,
    const std::function<void()>& holdCreation)
{
    std::error_code ec;
    std::filesystem::create_directories(launch.screenshotDir, ec);
    HeadlessHost host({ launch.screen, launch.scale, true });
    launchApp();
    Player play(host, launch.screenshotDir);

    // First launch: the onboarding pages, then their start button.
    if (auto onboarding = play.front(); onboarding && onboarding->screenName() == "RZNewfeatureController") {
        play.shoot("onboarding");
        if (onboarding->finishBlock)
            onboarding->finishBlock();
    }
    auto tabBar = RZTabBarController::current();
    if (!tabBar) {
        play.shoot("final");
        return play.ok() ? 0 : 1;
    }
    play.shoot("home");

    // The Profile tab asks for a sign-in first.
    tabBar->tabButtonTapped(1);
    play.waitFor([&] { return play.front() && play.front()->screenName() == "RZLoginController"; }, 3);
    play.shoot("sign-in");
    if (auto login = play.front(); login && login->screenName() == "RZLoginController") {
        // The account road, as the account sign-in screen runs it, with the stand-in's demo account.
        bool answered = false;
        int64_t code = 0;
        RZNetWorkTool::OrchidLoginWithUserName(username, password, [&](int64_t c, const Json&) {
            code = c;
            answered = true;
        });
        play.waitFor([&] { return answered; });
        std::printf("folio: signed in as %s: code %lld\n", username.c_str(), (long long)code);
        if (code == 200) {
            bool summary = false;
            RZNetWorkTool::loadUserInfoWithFollowID(0,
                [&](const Json& answer) {
                    const Json* data = JSON::dictionary(answer, "data");
                    const Json* user = data ? JSON::dictionary(*data, "User") : nullptr;
                    if (auto record = RZUserInfoModel::takeUserToken(); record && user) {
                        record->ID = JSON::integerOr(*user, "Id", record->ID);
                        record->nickname = JSON::string(*user, "Nickname");
                        RZUserInfoModel::archiveUserModel(record);
                    }
                    summary = true;
                },
                [&](const RZFailure&) { summary = true; });
            play.waitFor([&] { return summary; });
            // The new session's messages, as every sign-in fetches them.
            bool fetched = false;
            RZNetWorkTool::getMessages([&](int64_t) { fetched = true; });
            play.waitFor([&] { return fetched; });
        }
        // Finishing a sign-in dismisses the presented stack; its success selects the Profile tab.
        auto success = login->finishBlock;
        if (auto stack = login->navigationController())
            stack->dismissViewControllerAnimated(true, success);
        play.waitFor([&] { return tabBar->selectedIndex() == 1; }, 3);
    }
    if (tabBar->selectedIndex() == 1)
        play.shoot("profile");

    // Quick create: the centre button opens the photo picker; its style step answers the tab bar.
    tabBar->createButtonTapped();
    play.waitFor([&] { return tabBar->presentedPicker() != nullptr; }, 3);
    if (auto picker = tabBar->presentedPicker()) {
        play.shoot("photo-picker");
        auto photos = pickedPhotos();
        if (holdCreation)
            holdCreation();
        tabBar->PicaAssetsPickerController(picker, photos, std::nullopt, 1, Json { { "goToEdit", true } });
        play.shoot("creating", 0.6);
        play.waitFor([&] { return !tabBar->quickCreate()->isRunning() && !tabBar->presentedViewController(); }, 15);
        play.shoot("editor");
    }
    play.host().advance(1);
    std::filesystem::path final = std::filesystem::path(launch.screenshotDir) / "screen-final.png";
    bool ok = host.screenshot(final.string()) && play.ok();
    return ok ? 0 : 1;
}

} // namespace FirstLaunchPlay
