#pragma once
// The fixture of the screens suite: a 320 x 568 headless host on the manual clock, a key window,
// and fresh application, keyboard and input-mode state.
#include "support/FolioTest.h"

#include <Host/HeadlessHost.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIKeyboard.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITextInputMode.h>
#include <UIKit/UIWindow.h>

#include <memory>
#include <string>
#include <vector>

class ScreensTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        HostOptions options;
        options.screenSize = { 320, 568 };
        host = std::make_unique<HeadlessHost>(options);
        UIApplication::reset();
        UIKeyboard::reset();
        UITextInputMode::setCurrentPrimaryLanguage("en-US");
        window = UIWindow::create(UIScreen::mainScreen()->bounds());
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        if (window) {
            window->setRootViewController(nullptr);
            window->setHidden(true);
        }
        window.reset();
        host.reset();
        UIApplication::reset();
        FolioTest::TearDown();
    }

    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<UIWindow> window;
};
