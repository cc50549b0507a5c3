/*
 * Builds a stack around an optional root screen and restyles the bar's titles once its view loads.
 */
#include <Main/Controller/RZNavigationController.h>

#include <UIKit/UIFont.h>
#include <UIKit/UINavigationBar.h>

std::shared_ptr<RZNavigationController> RZNavigationController::initWithRootViewController(const std::shared_ptr<UIViewController>& root)
{
    auto nav = makeObject<RZNavigationController>();
    // A null root gives an empty stack, and selfRootController() then returns nullptr.
    if (root) {
        nav->setViewControllers({ root }, false);
        nav->m_selfRootController = root;
    }
    return nav;
}

void RZNavigationController::viewDidLoad()
{
    UINavigationController::viewDidLoad();
    auto bar = navigationBar();
    // Edited as a copy, so the other title attributes stay.
    NSAttributes attributes = bar->titleTextAttributes;
    attributes[NSFontAttributeName] = UIFont::fontWithName("FZLanTingHei-L-GBK", 17);
    bar->setTitleTextAttributes(attributes);
}
