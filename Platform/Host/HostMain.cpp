#include <Host/HostMain.h>

#include <Host/DesktopHost.h>
#include <Host/HeadlessHost.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

bool valueOf(const std::string& arg, const std::string& name, std::string& out)
{
    std::string prefix = "--" + name + "=";
    if (arg.rfind(prefix, 0) != 0)
        return false;
    out = arg.substr(prefix.size());
    return true;
}

double number(const std::string& s, double fallback)
{
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    return end && end != s.c_str() && std::isfinite(v) && v > 0 ? v : fallback;
}

} // namespace

HostLaunch HostParseArguments(int argc, char** argv)
{
    HostLaunch l;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i], v;
        if (a == "--desktop")
            l.mode = HostLaunch::Desktop;
        else if (a == "--headless")
            l.mode = HostLaunch::Headless;
        else if (valueOf(a, "screen", v)) {
            auto x = v.find('x');
            if (x != std::string::npos) {
                double w = number(v.substr(0, x), 0), h = number(v.substr(x + 1), 0);
                if (w > 0 && h > 0)
                    l.screen = { w, h };
            }
        } else if (valueOf(a, "scale", v))
            l.scale = number(v, l.scale);
        else if (valueOf(a, "window-scale", v))
            l.windowScale = number(v, l.windowScale);
        else if (valueOf(a, "seconds", v))
            l.seconds = number(v, l.seconds);
        else if (valueOf(a, "screenshots", v) && !v.empty())
            l.screenshotDir = v;
        else if (valueOf(a, "shot-every", v))
            l.screenshotEvery = number(v, l.screenshotEvery);
    }
    return l;
}

int HostRun(const HostLaunch& l, const std::function<void()>& didFinishLaunching)
{
    bool desktop = l.mode == HostLaunch::Desktop || (l.mode == HostLaunch::Auto && DesktopHost::displayAvailable());
    if (desktop) {
        DesktopOptions o;
        o.host = { l.screen, l.scale, true };
        o.windowScale = l.windowScale;
        DesktopHost host(o);
        if (didFinishLaunching)
            didFinishLaunching();
        if (!host.open()) {
            std::fprintf(stderr, "folio: cannot open the desktop window: %s\n", host.lastError().c_str());
            return 1;
        }
        host.run();
        return 0;
    }
    HeadlessHost host({ l.screen, l.scale, true });
    if (didFinishLaunching)
        didFinishLaunching();
    std::error_code ec;
    std::filesystem::create_directories(l.screenshotDir, ec);
    int shots = 0;
    double elapsed = 0;
    bool ok = true;
    while (elapsed < l.seconds) {
        double step = std::min(l.screenshotEvery, l.seconds - elapsed);
        host.advance(step);
        elapsed += step;
        char name[32];
        std::snprintf(name, sizeof name, "screen-%03d.png", shots++);
        ok = host.screenshot((std::filesystem::path(l.screenshotDir) / name).string()) && ok;
    }
    ok = host.screenshot((std::filesystem::path(l.screenshotDir) / "screen-final.png").string()) && ok;
    if (!ok)
        std::fprintf(stderr, "folio: cannot write screenshots to %s\n", l.screenshotDir.c_str());
    return ok ? 0 : 1;
}
