#pragma once
// The screens the discover pages open that other parts of the app bring: the work player, a user's
// profile and the sign-in screen (placeholders of those names until those screens exist).
#include <Main/Model/RZUser.h>
#include <Main/Model/RZWorkList.h>

#include <cstdint>
#include <memory>
#include <vector>

class UINavigationController;
class UIViewController;

namespace RZHotWorkScreens {

// The player on `works` from `index`, with its back button; `needLoadTotal`: it fetches the counters.
void pushPlayer(const std::shared_ptr<UINavigationController>& nav, const std::shared_ptr<std::vector<std::shared_ptr<RZWorkList>>>& works, int64_t index,
    bool needLoadTotal);
// Another user's profile page, the tab bar hidden.
void pushProfile(const std::shared_ptr<UINavigationController>& nav, const std::shared_ptr<RZUser>& user);
// The sign-in screen in a navigation stack of its own, presented animated, no completion.
void presentSignIn(const std::shared_ptr<UIViewController>& from);
// Whether somebody is signed in (a sign-in record with a token).
bool signedIn();

} // namespace RZHotWorkScreens
