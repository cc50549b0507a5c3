/*
 * Shared ground for the link sub-screens: the link check, the two bar buttons and the two ways to
 * close. A subclass calls makeDoneButton and makeBackButton with its own action, and that action
 * ends in closeByDismissing or closeByPopping. Nothing here reports a value; handing the result
 * over before closing is the subclass's job.
 */
#include <Edit/Controller/RZSignUpControllers/RZSignUpBaseViewController.h>

#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>

#include <algorithm>
#include <cctype>

void RZSignUpBaseViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::colorWithRed(247 / 255.0, 247 / 255.0, 247 / 255.0, 1));
}

std::optional<std::string> RZSignUpBaseViewController::acceptableLink(const std::optional<std::string>& text)
{
    std::string t = text.value_or("");
    auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    t.erase(t.begin(), std::find_if_not(t.begin(), t.end(), space));
    t.erase(std::find_if_not(t.rbegin(), t.rend(), space).base(), t.end());
    if (t.empty())
        return t;
    std::string head = t.substr(0, std::min<size_t>(t.size(), 8));
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    size_t after = 0;
    if (head.rfind("http://", 0) == 0)
        after = 7;
    else if (head.rfind("https://", 0) == 0)
        after = 8;
    else
        return std::nullopt;
    // A host must follow; a line break or space inside an address is no address either.
    if (t.size() <= after || t[after] == '/' || std::any_of(t.begin(), t.end(), space))
        return std::nullopt;
    return t;
}

// The action is called without a test, so it must not be empty. The button keeps it, so it should
// capture the screen weakly.
std::shared_ptr<UIButton> RZSignUpBaseViewController::makeDoneButton(std::function<void()> action, bool dimmedHighlight)
{
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(0, 0, 32, 23));
    button->setTitle("完成", UIControlStateNormal);
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", 16);
    // The named font may not be available; the system font of the same size then takes its place.
    button->titleLabel()->setFont(font ? font : UIFont::systemFontOfSize(16));
    button->setTitleColor(UIColor::colorWithRed(254 / 255.0, 36 / 255.0, 84 / 255.0, 1), UIControlStateNormal);
    if (dimmedHighlight)
        button->setTitleColor(UIColor::colorWithRed(171 / 255.0, 171 / 255.0, 171 / 255.0, 0.2), UIControlStateHighlighted);
    button->addAction([action = std::move(action)](UIControl&) { action(); }, UIControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(UIBarButtonItem::initWithCustomView(button));
    return button;
}

std::shared_ptr<UIButton> RZSignUpBaseViewController::makeBackButton(std::function<void()> action)
{
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(0, 0, 13, 21));
    button->setImage(UIImage::imageNamed("back_btn"), UIControlStateNormal);
    button->addAction([action = std::move(action)](UIControl&) { action(); }, UIControlEventTouchUpInside);
    navigationItem()->setLeftBarButtonItem(UIBarButtonItem::initWithCustomView(button));
    return button;
}

void RZSignUpBaseViewController::closeByDismissing() { dismissViewControllerAnimated(true); }

// Without a navigation controller nothing happens.
void RZSignUpBaseViewController::closeByPopping()
{
    if (auto nav = navigationController())
        nav->popViewControllerAnimated(true);
}
