// The folio executable. Until the app shell exists it starts the run loop, reads the bundle and the
// user defaults, reports what it found and exits.
//   folio [--home DIR] [--resources DIR]
// The sandbox home defaults to $FOLIO_HOME or ~/.local/share/folio; the bundle to $FOLIO_RESOURCES or
// the project's Resources/ folder.
#include <Foundation/Dispatch.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSUserDefaults.h>
#include <Foundation/RunLoop.h>
#include <Foundation/Sandbox.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--home") == 0 && i + 1 < argc) {
            Sandbox::setHomeDirectory(argv[++i]);
        } else if (std::strcmp(argv[i], "--resources") == 0 && i + 1 < argc) {
            NSBundle::setMainBundlePath(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: folio [--home DIR] [--resources DIR]\n");
            return 2;
        }
    }

    setCurrentClock(std::make_shared<RealClock>());
    RunLoop& loop = RunLoop::main();
    int status = 0;
    dispatch_async(dispatch_get_main_queue(), [&] {
        std::printf("folio: run loop started\n");
        auto bundle = NSBundle::mainBundle();
        std::printf("resources: %s\n", bundle->resourcePath().c_str());
        if (bundle->bundleIdentifier().empty()) {
            std::fprintf(stderr, "folio: no bundle identity in %s/Info.json\n", bundle->resourcePath().c_str());
            status = 1;
        }
        std::printf("bundle identifier: %s\n", bundle->bundleIdentifier().c_str());
        std::printf("version: %s (%s)\n", bundle->shortVersion().c_str(), bundle->bundleVersion().c_str());
        std::printf("home: %s\n", NSHomeDirectory().c_str());
        auto defaults = NSUserDefaults::standardUserDefaults();
        auto keys = defaults->allKeys();
        std::printf("user defaults: %s, %zu key%s\n", defaults->path().c_str(), keys.size(), keys.size() == 1 ? "" : "s");
        for (const auto& key : keys)
            std::printf("  %s\n", key.c_str());
        loop.stop();
    });
    loop.run();
    std::printf("folio: stopped\n");
    return status;
}
