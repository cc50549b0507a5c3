// The folio executable: the app on this machine. It starts the local Orchid stand-in with demo data
// (or uses the service named by --service-config), points the app at it and launches the app:
// in the desktop window when a display is there, otherwise headless, where it plays the first
// launch as far as the app's screens reach and writes a screenshot of each screen it reaches.
//
//   folio [--desktop | --headless] [--screenshots=DIR] [--home=DIR] [--service-config=FILE]
//         [--screen=375x667] [--scale=2] [--window-scale=1]
//
// --home keeps the app's sandbox (Documents, Library, the databases) in DIR; without it every run
// starts in a fresh folder, so it is a first launch.
#include "DemoService.h"
#include "FirstLaunchPlay.h"

#include <Foundation/NSData.h>
#include <Foundation/Sandbox.h>
#include <Host/DesktopHost.h>
#include <Host/HostMain.h>
#include <Main/Other/RZAppDelegate.h>
#include <Main/Other/RZAppKeys.h>
#include <Main/Tools/RZServiceConfig.h>
#include <SDK/QQ/QQApiInterface.h>
#include <SDK/WeChat/WXApi.h>
#include <SDK/Weibo/WeiboSDK.h>
#include <UIKit/UIApplication.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string option(int argc, char** argv, const std::string& name)
{
    const std::string prefix = "--" + name + "=";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind(prefix, 0) == 0)
            return a.substr(prefix.size());
    }
    return {};
}

std::string freshHome()
{
    std::error_code ec;
    auto base = std::filesystem::temp_directory_path(ec);
    if (ec)
        base = ".";
    for (int i = 0; i < 1000; ++i) {
        auto dir = base / ("folio-run-" + std::to_string(std::rand() % 1000000));
        if (std::filesystem::create_directories(dir, ec))
            return dir.string();
    }
    return (base / "folio-run").string();
}

void launchApp()
{
    auto app = UIApplication::sharedApplication();
    app->hostLaunch(RZAppDelegate::create());
}

} // namespace

int main(int argc, char** argv)
{
    HostLaunch launch = HostParseArguments(argc, argv);
    std::srand(unsigned(std::time(nullptr)) ^ unsigned(getpid()));

    std::string home = option(argc, argv, "home");
    const bool keptHome = !home.empty();
    if (home.empty())
        home = freshHome();
    Sandbox::setHomeDirectory(home);

    // The service: a file in the shape of Resources/Service.json, or the demo stand-in in-process.
    orchid::OrchidLocal demo;
    const std::string serviceFile = option(argc, argv, "service-config");
    if (!serviceFile.empty()) {
        auto text = NSData::dataWithContentsOfFile(serviceFile);
        auto config = text ? JSON::parse(*text) : std::nullopt;
        if (!config || !config->is_object()) {
            std::fprintf(stderr, "folio: cannot read the service configuration %s\n", serviceFile.c_str());
            return 2;
        }
        RZServiceConfig::overrideConfiguration(*config);
    } else {
        if (!DemoService::start(demo)) {
            std::fprintf(stderr, "folio: cannot start the local Orchid stand-in\n");
            return 1;
        }
        RZServiceConfig::overrideConfiguration(demo.serviceConfiguration());
        std::printf("folio: local Orchid stand-in at %s (demo account %s / %s)\n", demo.baseURL().c_str(),
            DemoService::demoAccount().username.c_str(), DemoService::demoAccount().password.c_str());
    }
    std::printf("folio: sandbox %s%s\n", home.c_str(), keptHome ? "" : " (fresh: first launch)");

    // Whether the social apps count as installed on this machine is a setting of the bundle.
    WXApi::setInstalled(RZAppKeys::installed("WeChat"));
    QQApiInterface::setInstalled(RZAppKeys::installed("QQ"));
    WeiboSDK::setInstalled(RZAppKeys::installed("Weibo"));

    int status = 0;
    if (launch.mode == HostLaunch::Headless || (launch.mode == HostLaunch::Auto && !DesktopHost::displayAvailable())) {
        status = FirstLaunchPlay::run(launch, launchApp, DemoService::demoAccount().username, DemoService::demoAccount().password,
            serviceFile.empty() ? &demo : nullptr, !keptHome);
    } else {
        launch.mode = HostLaunch::Desktop;
        status = HostRun(launch, launchApp);
    }
    UIApplication::sharedApplication()->hostTerminate();
    demo.stop();
    if (!keptHome) {
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
    return status;
}
