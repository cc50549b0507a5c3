#pragma once
// The settings list's own screens, pushed on the Profile tab's stack as the list pushes them: the
// about screen, the help page (one link followed, back twice) and the feedback conversation (a
// message sent, two replies of the developers arriving in one poll). Shots 130 to 139.
#include "Player.h"

class RZTabBarController;

namespace FirstLaunchPlay {

void playFeedback(Player& play, RZTabBarController& tabBar);

} // namespace FirstLaunchPlay
