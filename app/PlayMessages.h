#pragma once
// The main job's messages: the messages screen pushed on the Profile tab's stack, both tabs, a like's
// likers and a comment's comments, then the notifications-off screen with its tip picture.
#include "Player.h"

class RZTabBarController;

namespace FirstLaunchPlay {

void playMessages(Player& play, RZTabBarController& tabBar);

} // namespace FirstLaunchPlay
