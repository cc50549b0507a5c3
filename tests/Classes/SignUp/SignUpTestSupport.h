#pragma once
// The settings screens' fixture: the element canvas of the motion tests with the stand-in signed in,
// whose editor really presents what the elements open over a root screen of the window, so the
// screens appear, lay out and take taps like on a phone.
#include "../EditMotion/MotionTestSupport.h"

#include <HUD/HUDView.h>
#include <Network/HTTPClient.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIViewController.h>

#include <string>
#include <vector>

namespace signup_test {

using namespace motion_test;

// Presents every screen the canvas asks for over `presenter`.
struct ScreenEditor : PresentingEditor {
    std::weak_ptr<UIViewController> presenter;
    void precentVC(const std::shared_ptr<UIViewController>& vc) override
    {
        PresentingEditor::precentVC(vc);
        if (auto p = presenter.lock())
            p->presentViewController(vc, false);
    }
};

class SignUpTest : public MotionTest {
protected:
    void SetUp() override
    {
        MotionTest::SetUp();
        screenEditor = std::make_shared<ScreenEditor>();
        editor = screenEditor;
        root = UIViewController::create();
        screenEditor->presenter = root;
    }
    void TearDown() override
    {
        root.reset();
        MotionTest::TearDown();
    }

    // The window with the root screen (and `content`, when given, on its view).
    void showRoot(const std::shared_ptr<UIView>& content = nullptr)
    {
        window = UIWindow::create(CGRectMake(0, 0, 375, 667));
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        if (content)
            root->view()->addSubview(content);
        host->drain();
    }
    // The canvas of `page` on the root screen.
    std::shared_ptr<RZEditMainView> showCanvas(const std::shared_ptr<RZPublishPageModel>& page)
    {
        auto canvas = makeCanvas(canvasFrame(), editor, 0, page);
        showRoot(canvas);
        host->advance(0.1);
        waitFor([] { return ImageManager::pendingLoads() == 0; });
        host->advance(0.1);
        return canvas;
    }
    // Presents `screen` at the root of a navigation stack over the root screen, as the elements do.
    std::shared_ptr<UINavigationController> presentOnRoot(const std::shared_ptr<UIViewController>& screen);
    // The stack presented now, or nullptr.
    std::shared_ptr<UINavigationController> presentedStack() const
    {
        return std::dynamic_pointer_cast<UINavigationController>(root->presentedViewController());
    }
    // Lets presentations, pushes and animations finish.
    void settle(double seconds = 0.8)
    {
        host->advance(seconds);
        host->drain();
    }
    // The texts of the toasts showing in any window.
    std::vector<std::string> toasts() const
    {
        std::vector<std::string> out;
        for (const auto& hud : host->findAllByClass<HUDView>())
            if (hud->isShowing() && !hud->isHidden())
                out.push_back(hud->labelText().value_or(""));
        return out;
    }
    // Waits until the stand-in answered `count` calls to `route` and the answers were handled.
    std::optional<orchid::SeenRequest> waitForRequest(const std::string& route, size_t count)
    {
        server.waitForRequests(route, count, 10);
        waitFor([] { return HTTPClient::activeTransfers() == 0; });
        host->advance(0.05);
        return server.lastRequestTo(route);
    }
    // The pixel at a point of the screen (in points) of the last render.
    static uint32_t at(CGImageRef shot, CGPoint p) { return shot->pixelAt(size_t(p.x * 2), size_t(p.y * 2)); }
    // A pixel in `view`'s own coordinates.
    uint32_t pixelIn(CGImageRef shot, const std::shared_ptr<UIView>& view, double x, double y) const
    {
        return at(shot, view->convertPointToView(CGPointMake(x, y), nullptr));
    }

    std::shared_ptr<ScreenEditor> screenEditor;
    std::shared_ptr<UIViewController> root;
};

inline std::shared_ptr<UINavigationController> SignUpTest::presentOnRoot(const std::shared_ptr<UIViewController>& screen)
{
    auto nav = UINavigationController::initWithRootViewController(screen);
    root->presentViewController(nav, false);
    settle();
    return nav;
}

inline bool near(uint32_t p, int r, int g, int b, int tolerance = 6)
{
    return std::abs(int(redOf(p)) - r) <= tolerance && std::abs(int(greenOf(p)) - g) <= tolerance && std::abs(int(blueOf(p)) - b) <= tolerance;
}

} // namespace signup_test
