#pragma once
// The main job's settings area: the settings list pushed on the Profile tab's stack as the profile
// page's settings button pushes it, the change password screen, the own-work viewer's menu on the
// first own published work, and the sign-out through "退出登录" that ends the play (shots 120-129).
#include "Player.h"

class RZTabBarController;

namespace FirstLaunchPlay {

void playSettings(Player& play, RZTabBarController& tabBar);

} // namespace FirstLaunchPlay
