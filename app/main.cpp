// The folio executable: the app on this machine. It starts the local Orchid stand-in with demo data
// (or uses the service named by --service-config), points the app at it and launches the app:
// in the desktop window when a display is there, otherwise headless, where it plays the first
// launch as far as the app's screens reach and writes a screenshot of each screen it reaches.
// `folio --help` lists the options and their defaults.
//
// The command line is checked whole before anything is started or written: a bad option exits 2,
// a home, screenshot folder or service configuration that cannot be used exits 1. Without --home
// every run starts in a fresh folder (a first launch), removed again on every way out.
#include "DemoService.h"
#include "FirstLaunchPlay.h"

#include <AssetsLibrary/ALSamplePhotos.h>
#include <Foundation/Json.h>
#include <Foundation/Sandbox.h>
#include <Host/DesktopHost.h>
#include <Host/HeadlessHost.h>
#include <Host/HostMain.h>
#include <Main/Other/RZAppDelegate.h>
#include <Main/Other/RZAppKeys.h>
#include <Main/Tools/RZServiceConfig.h>
#include <SDK/Umeng/UMFeedback.h>
#include <SDK/QQ/QQApiInterface.h>
#include <SDK/WeChat/WXApi.h>
#include <SDK/Weibo/WeiboSDK.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImagePickerController.h>

#include <CLI/CLI.hpp>
#include <fontconfig/fontconfig.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Options {
    HostLaunch launch;
    std::string home;
    std::string serviceConfig;
    std::string photos;
    std::string camera;
    bool firstFrame = false;
};

using Steady = std::chrono::steady_clock;

double millisecondsSince(Steady::time_point start)
{
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

// Removes `path` and what is below it; a file being written at that moment by a thread still
// running can make one pass miss it, so it tries again.
void removeTree(const fs::path& path)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::error_code ec;
        fs::remove_all(path, ec);
        if (!fs::exists(path, ec))
            return;
    }
}

// The folders a run makes. The fresh sandbox goes on every way out (including SIGINT, SIGTERM and
// SIGHUP); a folder named on the command line that did not exist goes again when the run is refused
// before the app starts, so a refused run leaves nothing behind.
class RunFolders {
public:
    RunFolders() = default;
    RunFolders(const RunFolders&) = delete;
    RunFolders& operator=(const RunFolders&) = delete;
    ~RunFolders()
    {
        if (!m_started)
            for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
                removeTree(*it);
        if (!m_fresh.empty())
            removeTree(m_fresh);
    }

    // Makes `dir` when missing and checks that a file can be made in it. Returns why it cannot be
    // used, or an empty text.
    std::string prepare(const std::string& dir)
    {
        std::error_code ec;
        const fs::path path = fs::absolute(dir, ec);
        if (ec)
            return ec.message();
        if (fs::exists(path, ec) && !fs::is_directory(path, ec))
            return "it is not a folder";
        // The outermost folder this call makes, to remove it again when the run is refused.
        fs::path outermost;
        for (fs::path p = path; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
            outermost = p;
            if (p == p.parent_path())
                break;
        }
        fs::create_directories(path, ec);
        if (!outermost.empty() && fs::exists(outermost))
            m_made.push_back(outermost);
        if (ec)
            return ec.message();
        std::string probe = (path / ".folio-probe-XXXXXX").string();
        const int fd = mkstemp(probe.data());
        if (fd < 0)
            return std::strerror(errno);
        ::close(fd);
        ::unlink(probe.c_str());
        return {};
    }

    // A new private folder (mode 0700) in the temporary folder; empty when none can be made.
    std::string makeFresh(std::string& error)
    {
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec) {
            error = "no temporary folder: " + ec.message();
            return {};
        }
        std::string pattern = (base / "folio-run-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            error = base.string() + ": " + std::strerror(errno);
            return {};
        }
        m_fresh = pattern;
        removeOnSignal(m_fresh);
        return m_fresh.string();
    }

    // The app is running: what it writes from here on is its data.
    void started() { m_started = true; }

private:
    // Blocks the stopping signals in this thread and every thread made after it, and takes them on
    // a thread of its own that can remove the folder safely before the process ends. Called before
    // the stand-in or the app make threads.
    static void removeOnSignal(const fs::path& folder)
    {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGHUP);
        if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0)
            return;
        std::thread([set, folder] {
            int signal = 0;
            if (sigwait(&set, &signal) != 0)
                return;
            removeTree(folder);
            std::_Exit(128 + signal);
        }).detach();
    }

    std::vector<fs::path> m_made;
    fs::path m_fresh;
    bool m_started = false;
};

// The service configuration file: a JSON object in the shape of Resources/Service.json whose
// addresses are http(s) addresses and whose time-outs are positive seconds. Returns why it cannot be
// used, or an empty text.
std::string readServiceConfiguration(const std::string& path, Json& config)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::strerror(errno);
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return "it cannot be read";
    auto parsed = JSON::parse(text.str());
    if (!parsed || !parsed->is_object())
        return "it is not a JSON object";
    for (const char* key : { "main", "social", "signin", "message", "log", "image", "music", "help" }) {
        auto it = parsed->find(key);
        if (it == parsed->end())
            continue;
        const std::string value = it->is_string() ? it->get<std::string>() : std::string();
        if (value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0)
            return std::string("\"") + key + "\" is not an http or https address";
    }
    for (const char* key : { "timeout", "uploadTimeout" }) {
        auto it = parsed->find(key);
        if (it != parsed->end() && !(it->is_number() && it->get<double>() > 0))
            return std::string("\"") + key + "\" is not a positive number of seconds";
    }
    config = std::move(*parsed);
    return {};
}

// "--scale=NUMBER   Pixels per point (default: 2)": each option with its value's kind and its default.
class HelpFormatter : public CLI::Formatter {
public:
    HelpFormatter() { column_width(28); }
    std::string make_option_opts(const CLI::Option* option) const override
    {
        return option->get_type_size() != 0 && !option->get_type_name().empty() ? "=" + option->get_type_name() : std::string();
    }
    std::string make_option_desc(const CLI::Option* option) const override
    {
        std::string text = option->get_description();
        if (!option->get_default_str().empty())
            text += " (default: " + option->get_default_str() + ")";
        return text;
    }
};

void launchApp()
{
    auto app = UIApplication::sharedApplication();
    // An installed WeChat answers "weixin://", as the sign-in screen asks.
    if (RZAppKeys::installed("WeChat"))
        app->registerURLScheme("weixin");
    app->hostLaunch(RZAppDelegate::create());
}

int run(const Options& options, Steady::time_point began)
{
    HostLaunch launch = options.launch;
    const bool headless = options.firstFrame || launch.mode == HostLaunch::Headless
        || (launch.mode == HostLaunch::Auto && !DesktopHost::displayAvailable());
    if (!headless && !DesktopHost::displayAvailable()) {
        std::fprintf(stderr, "folio: --desktop needs a display (DISPLAY or WAYLAND_DISPLAY)\n");
        return 1;
    }

    Json serviceConfig;
    if (!options.serviceConfig.empty()) {
        if (auto why = readServiceConfiguration(options.serviceConfig, serviceConfig); !why.empty()) {
            std::fprintf(stderr, "folio: cannot use the service configuration %s: %s\n", options.serviceConfig.c_str(), why.c_str());
            return 1;
        }
    }

    RunFolders folders;
    std::string home = options.home;
    if (!home.empty()) {
        if (auto why = folders.prepare(home); !why.empty()) {
            std::fprintf(stderr, "folio: cannot use the home folder %s: %s\n", home.c_str(), why.c_str());
            return 1;
        }
        // The app keeps paths under its home: one that does not move with the working folder.
        std::error_code ec;
        home = fs::absolute(home, ec).lexically_normal().string();
        while (home.size() > 1 && home.back() == '/')
            home.pop_back();
    }
    if (!options.photos.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(options.photos, ec)) {
            std::fprintf(stderr, "folio: cannot use the photo folder %s: it is no folder\n", options.photos.c_str());
            return 1;
        }
    }
    if (!options.camera.empty() && !UIImagePickerController::setCameraSourceFile(options.camera)) {
        std::fprintf(stderr, "folio: cannot use the camera picture %s: it is no picture\n", options.camera.c_str());
        return 1;
    }
    if (headless && !options.firstFrame) {
        if (auto why = folders.prepare(launch.screenshotDir); !why.empty()) {
            std::fprintf(stderr, "folio: cannot use the screenshot folder %s: %s\n", launch.screenshotDir.c_str(), why.c_str());
            return 1;
        }
    }
    const bool keptHome = !home.empty();
    if (!keptHome) {
        std::string why;
        home = folders.makeFresh(why);
        if (home.empty()) {
            std::fprintf(stderr, "folio: cannot make a fresh sandbox: %s\n", why.c_str());
            return 1;
        }
    }
    Sandbox::setHomeDirectory(home);
    // The font configuration (some milliseconds of reading the system's font lists) loads on a
    // thread of its own while the stand-in starts; the app's first text waits for it.
    std::thread fonts([] { FcInit(); });
    struct Join {
        std::thread& thread;
        ~Join()
        {
            if (thread.joinable())
                thread.join();
        }
    } joinFonts { fonts };

    // The service: the file's, or the stand-in in-process, which keeps its state in the home (so a
    // kept home finds its user signed in and its works again) and gets demo data when that is empty.
    std::optional<orchid::OrchidLocal> demo;
    if (options.serviceConfig.empty()) {
        demo.emplace((fs::path(home) / "orchid-local").string());
        // An idle connection of the app's is let go at once: stopping the stand-in at exit waits
        // for each one (a second at the stand-in's default), and a new loopback connection costs
        // far less than that wait.
        demo->setKeepAliveTimeout(0);
        if (!DemoService::start(*demo)) {
            const std::string why = demo->storeError();
            std::fprintf(stderr, "folio: cannot start the local Orchid stand-in%s%s\n", why.empty() ? "" : ": ", why.c_str());
            return 1;
        }
        RZServiceConfig::overrideConfiguration(demo->serviceConfiguration());
        // WeChat's and Weibo's web sides are the stand-in's too.
        Json keys = RZAppKeys::configuration();
        keys["WeChat"]["APIBase"] = demo->baseURL() + "/wechat";
        keys["Weibo"]["APIBase"] = demo->baseURL() + "/weibo";
        RZAppKeys::setConfiguration(keys);
    } else {
        RZServiceConfig::overrideConfiguration(serviceConfig);
    }
    const double standInReady = millisecondsSince(began);
    if (!options.firstFrame) {
        if (demo)
            std::printf("folio: local Orchid stand-in at %s (demo account %s / %s)\n", demo->baseURL().c_str(),
                DemoService::demoAccount().username.c_str(), DemoService::demoAccount().password.c_str());
        std::printf("folio: sandbox %s%s\n", home.c_str(), keptHome ? "" : " (fresh: first launch)");
    }

    // Whether the social apps count as installed on this machine is a setting of the bundle.
    WXApi::setInstalled(RZAppKeys::installed("WeChat"));
    QQApiInterface::setInstalled(RZAppKeys::installed("QQ"));
    WeiboSDK::setInstalled(RZAppKeys::installed("Weibo"));

    // A photo library without files gets the sample photos (or the --photos folder), so quick
    // create has photos to pick (a kept home keeps its own library). The camera sees a drawn scene,
    // or the --camera picture.
    if (!options.firstFrame) {
        ALCopyPhotosIntoEmptyLibrary(options.photos.empty() ? std::string(FOLIO_SAMPLE_PHOTOS_DIR) : options.photos,
            UIImagePickerController::photoLibraryPath());
        if (options.camera.empty()) {
            auto frame = UIImage::imageWithCGImage(ALMakeCameraFrame(), 1);
            UIImagePickerController::setCameraSource([frame] { return frame; });
        }
    }

    fonts.join();
    folders.started();
    int status = 0;
    if (options.firstFrame) {
        // One frame of the launched app, headless on the real clock, and the times it took.
        HeadlessHost host({ launch.screen, launch.scale, true });
        launchApp();
        const double launched = millisecondsSince(began);
        host.drain();
        status = host.renderScreen() ? 0 : 1;
        std::printf("folio: first frame %.1f ms after main (stand-in ready %.1f ms, app launched %.1f ms)\n", millisecondsSince(began),
            standInReady, launched);
        std::fflush(stdout);
    } else if (headless) {
        launch.mode = HostLaunch::Headless;
        status = FirstLaunchPlay::run(launch, launchApp, DemoService::demoAccount().username, DemoService::demoAccount().password,
            demo ? &*demo : nullptr, !keptHome);
    } else {
        launch.mode = HostLaunch::Desktop;
        // With the demo stand-in the developers answer every feedback message at once, so the
        // conversation shows both sides (tests and the headless play add their own replies).
        if (demo)
            UMFeedback::sharedInstance()->onUserPost = [](const Json&) {
                UMFeedback::sharedInstance()->addDeveloperReply("收到，谢谢你的反馈！我们会尽快处理。");
            };
        status = HostRun(launch, launchApp);
    }
    UIApplication::sharedApplication()->hostTerminate();
    if (demo)
        demo->stop();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    const auto began = Steady::now();
    Options options;
    CLI::App cli("Folio, the app for making and sharing works, on this machine: in a desktop window, or headless, "
                 "playing the first launch and writing a screenshot of each screen.",
        "folio");
    cli.formatter(std::make_shared<HelpFormatter>());
    HostAddOptions(cli, options.launch);
    cli.add_option("--home", options.home, "Keep the app's sandbox (documents, settings, databases) and the stand-in's store in DIR between runs")
        ->type_name("DIR")
        ->default_str("a fresh folder, removed at exit");
    cli.add_option("--service-config", options.serviceConfig,
           "Use the service whose addresses FILE gives (the shape of Resources/Service.json)")
        ->type_name("FILE")
        ->default_str("the local stand-in, in-process, with demo data");
    cli.add_option("--photos", options.photos, "Fill a fresh sandbox's empty photo library with the pictures of DIR (sub-folders become albums)")
        ->type_name("DIR")
        ->default_str("the sample photos");
    cli.add_option("--camera", options.camera, "The picture FILE is what the camera sees")
        ->type_name("FILE")
        ->default_str("a drawn scene");
    cli.add_flag("--first-frame", options.firstFrame, "Render the launched app's first frame headless, print its times and exit (default: off)")
        ->excludes(cli.get_option("--desktop"));
    try {
        cli.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "folio: %s (folio --help lists the options)\n", e.what());
        return 2;
    }
    try {
        return run(options, began);
    } catch (const std::exception& e) {
        // Reached so that the run's folders are removed on the way out.
        std::fprintf(stderr, "folio: stopped: %s\n", e.what());
        return 1;
    }
}
