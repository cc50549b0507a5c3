#pragma once
// The profile part of the headless play: the own page's works and drafts tabs, and another user's
// page opened as the Home feed opens one.
#include "Player.h"

class RZTabBarController;

namespace FirstLaunchPlay {

void playProfile(Player& play, RZTabBarController& tabBar);

} // namespace FirstLaunchPlay
