#pragma once
// The one way the Home tab, the people lists and their rows ask for an account: the sign-in screen,
// presented with animation as the root of a new navigation stack over `from` (or the window's front
// screen), nothing set on it and no completion. Signed out, actions that need an account come here
// instead of sending a request without a token.
#include <memory>

class UIViewController;

namespace RZSignInPrompt {

// YES when the sign-in record read afresh has a non-empty token.
bool isSignedIn();
// Presents sign-in; returns the presented stack (nullptr when there was nowhere to present it).
std::shared_ptr<UIViewController> present(const std::shared_ptr<UIViewController>& from);

} // namespace RZSignInPrompt
