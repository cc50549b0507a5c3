#pragma once
// Headless: plays the app's first launch on the real clock as far as the app's screens reach,
// writing a screenshot of each screen reached (01-<name>.png, 02-...) to the host's screenshot folder.
#include <Host/HostMain.h>

#include <functional>
#include <string>

namespace FirstLaunchPlay {

// `holdCreation`, when given, makes the service's next work creation answer late, so the creating
// screen (the upload progress) stays up long enough to be shot.
int run(const HostLaunch& launch, const std::function<void()>& launchApp, const std::string& username, const std::string& password,
    const std::function<void()>& holdCreation = {});

} // namespace FirstLaunchPlay
