/*
 * Builds a fixed page of logo, version and four text lines, and reacts to taps on them.
 * viewDidLoad adds the bar first, because the blocks below are placed from its lower edge. The
 * texts come from a bundled JSON file that contacts() reads afresh on each call, once for the
 * layout and again for each tap on a line. One tap handler serves the four lines and tells them
 * apart by their tag, which is also their index in the text, frame and label arrays.
 */
#include <Profile/Controller/RZAboutUsController.h>

#include <ChooseModel/View/RZChooseModelNavBar.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSData.h>
#include <Foundation/NSURL.h>
#include <Main/Category/UIBarButtonItem+Category.h>
#include <Main/Category/UIView+GestureRecognizer.h>
#include <Main/Other/RZHUDToast.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIPasteboard.h>
#include <UIKit/UITapGestureRecognizer.h>

namespace {

constexpr const char* kPageName = "关于我们";

std::shared_ptr<UIFont> textFont(CGFloat size)
{
    // The named font may not be available to the app; the system font of the same size then takes
    // its place.
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

// Takes channels from 0 to 255 and scales them to the 0 to 1 range UIColor expects, so 171 becomes
// about 0.67.
std::shared_ptr<UIColor> rgb(double r, double g, double b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

} // namespace

RZAboutUsController::Contacts RZAboutUsController::contacts()
{
    Contacts c;
    // Each step runs only if the one before gave a value, so a missing bundle, path or file and
    // unreadable JSON all end at the one check below.
    auto bundle = NSBundle::mainBundle();
    auto path = bundle ? bundle->pathForResource("AboutUs", "json") : std::nullopt;
    auto bytes = path ? NSData::dataWithContentsOfFile(*path) : std::nullopt;
    auto parsed = bytes ? JSON::parse(*bytes) : std::nullopt;
    // The root must be a JSON object, since the values are looked up by key; otherwise the empty
    // Contacts is returned.
    if (!parsed || !parsed->is_object())
        return c;
    c.email = JSON::stringOr(*parsed, "Email");
    c.webSite = JSON::stringOr(*parsed, "WebSite");
    c.weChatId = JSON::stringOr(*parsed, "WeChatId");
    c.company = JSON::stringOr(*parsed, "Company");
    return c;
}

std::shared_ptr<RZAboutUsController> RZAboutUsController::create() { return makeObject<RZAboutUsController>(); }

void RZAboutUsController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    setTitle(std::string("关于我们"));
    view()->setBackgroundColor(UIColor::whiteColor());
    // Must run before stupSubViews, which reads the frame of customNar.
    addNar();
    stupSubViews();

    std::weak_ptr<RZAboutUsController> weak = self<RZAboutUsController>();
    navigationItem()->setLeftBarButtonItem(UIBarButtonItemCategory::backItem([weak] {
        if (auto me = weak.lock())
            me->back();
    }));
}

void RZAboutUsController::addNar()
{
    customNar = RZChooseModelNavBar::create();
    customNar->setCouldBack(true);
    // The screen owns the bar and the bar keeps this block, so a strong capture would form a cycle
    // and neither would be freed.
    std::weak_ptr<RZAboutUsController> weak = self<RZAboutUsController>();
    customNar->setLeftBlock([weak] {
        if (auto me = weak.lock())
            me->back();
    });
    customNar->setSelfTitle("关于我们");
    view()->addSubview(customNar);
}

void RZAboutUsController::stupSubViews()
{
    const CGSize size = view()->frame().size;
    // The head takes 34% of the view's height. On a view 568 points high that is about 193, which
    // puts the 80 point logo between about 57 and 137 and the version line at about 147 to 177,
    // still inside the head.
    auto head = UIView::create(CGRectMake(0, CGRectGetMaxY(customNar->frame()), size.width, size.height * 0.34));

    logoImageView = UIImageView::createWithImage(UIImage::imageNamed("work_pic.jpg"));
    logoImageView->setFrame(CGRectMake(0, 0, 80, 80));
    // The centre is given in the head's own coordinates, so it is taken from the head's size and
    // not from its frame's origin.
    logoImageView->setCenter(CGPointMake(head->frame().size.width / 2, head->frame().size.height / 2));
    logoImageView->layer()->setCornerRadius(10);
    // Without clipping to the layer's bounds the corner radius would not round the picture itself.
    logoImageView->layer()->setMasksToBounds(true);
    head->addSubview(logoImageView);

    versionLabel = UILabel::create(CGRectMake(0, CGRectGetMaxY(logoImageView->frame()) + 10, size.width, 30));
    auto bundle = NSBundle::mainBundle();
    versionLabel->setText("V" + (bundle ? bundle->bundleVersion() : std::string()));
    versionLabel->setFont(textFont(15));
    versionLabel->setTextColor(rgb(250, 97, 67));
    versionLabel->setTextAlignment(NSTextAlignmentCenter);
    head->addSubview(versionLabel);
    view()->addSubview(head);

    const Contacts c = contacts();
    // The site line shows just the host when the address has one, and the configured text
    // unchanged when it cannot be parsed or has no host. The tap handler still opens the full
    // address.
    auto site = NSURL::URLWithString(c.webSite);
    const std::string texts[4] = {
        "邮箱 : " + c.email,
        "PC版 : " + (site && !site->host().empty() ? site->host() : c.webSite) + "（百度搜索 Folio）",
        "微信服务号 : Folio（微信号：" + c.weChatId + " ）（点击复制）",
        "版权所有 " + c.company,
    };
    // The three contact lines start 10 points below the head and follow in steps of 25, equal to
    // their height, so they touch without overlapping. The rights line is measured from the bottom
    // of the view instead: at a height of 568 it starts at 538.
    const double headBottom = CGRectGetMaxY(head->frame());
    const CGRect frames[4] = {
        CGRectMake(0, headBottom + 10, size.width, 25),
        CGRectMake(0, headBottom + 35, size.width, 25),
        CGRectMake(0, headBottom + 60, size.width, 25),
        CGRectMake(0, size.height - 30, size.width, 30),
    };
    auto me = self<RZAboutUsController>();
    for (int tag = 0; tag < 4; ++tag) {
        auto line = UILabel::create(frames[tag]);
        line->setBackgroundColor(UIColor::clearColor());
        line->setTextColor(rgb(171, 171, 171));
        line->setTextAlignment(NSTextAlignmentCenter);
        line->setFont(textFont(tag == 3 ? 12 : 13));
        line->setText(texts[tag]);
        line->setTag(tag);
        // Labels ignore touches by default, so the tap recognizer would never fire without this.
        line->setUserInteractionEnabled(true);
        UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*line, me, &RZAboutUsController::click, 1);
        view()->addSubview(line);
        // The array keeps weak references; the labels live on as subviews of the view.
        infoLabels[size_t(tag)] = line;
    }
}

void RZAboutUsController::click(UITapGestureRecognizer& tap)
{
    auto line = tap.view();
    if (!line)
        return;
    const Contacts c = contacts();
    // Tags 0 and 3, the e-mail and rights lines, take the tap too but fall through to the default
    // and do nothing.
    switch (line->tag()) {
    case 1:
        // A refusal of the platform changes nothing here.
        if (auto url = NSURL::URLWithString(c.webSite))
            UIApplication::sharedApplication()->openURL(url);
        break;
    case 2:
        UIPasteboard::generalPasteboard()->setString(c.weChatId);
        RZHUDToast::showSuccess(std::string("复制好了，到微信里搜一下吧~"));
        break;
    default:
        break;
    }
}

void RZAboutUsController::back()
{
    // Without a navigation stack there is nothing to pop and the call has no effect.
    if (auto nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void RZAboutUsController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    // The analytics pair begin and end by page name, so both calls must use the same constant.
    UMAnalytics::beginLogPageView(kPageName);
}

void RZAboutUsController::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    UMAnalytics::endLogPageView(kPageName);
}
