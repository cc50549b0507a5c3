/*
 * Shows a hint around the music search in one of two states: an invitation to search, or, once
 * there are results, a pointer to the website with a tappable address. The subviews are built
 * once, and setHaveResults then switches texts, button and line width and forces a layout. The
 * button's title doubles as the address it opens.
 */
#include <MainSetting/View/RZBGMTipsView.h>

#include <Foundation/NSURL.h>
#include <Main/Tools/RZServiceConfig.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>

namespace {

std::shared_ptr<UIFont> appFont(double size)
{
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", size);
    // Falls back to the system font when the named one is not available.
    return font ? font : UIFont::systemFontOfSize(size);
}

std::shared_ptr<UIColor> grey(double alpha = 1) { return UIColor::colorWithRed(139 / 255.0, 139 / 255.0, 139 / 255.0, alpha); }

} // namespace

std::string RZBGMTipsView::webSiteAddress()
{
    // A setting that is missing or is not a text gives the fixed address below.
    if (auto site = RZServiceConfig::setting("webSite"); site && site->is_string())
        return site->get<std::string>();
    return "https://folio.example";
}

std::shared_ptr<RZBGMTipsView> RZBGMTipsView::initWithFrame(CGRect frame)
{
    auto v = makeObject<RZBGMTipsView>(frame);
    // Done once the view has an owner, as stupSubviews takes a weak reference to it through self.
    // The labels have no text until setHaveResults is called.
    v->stupSubviews();
    return v;
}

void RZBGMTipsView::stupSubviews()
{
    label1 = UILabel::create(CGRectZero);
    label1->setFont(appFont(22));
    label1->setTextColor(grey());
    label1->setTextAlignment(NSTextAlignmentCenter);
    label1->setBackgroundColor(UIColor::clearColor());
    addSubview(label1);

    label2 = UILabel::create(CGRectZero);
    label2->setFont(appFont(15));
    label2->setTextColor(grey());
    label2->setTextAlignment(NSTextAlignmentCenter);
    label2->setBackgroundColor(UIColor::clearColor());
    addSubview(label2);

    btn = UIButton::buttonWithType(UIButtonTypeCustom);
    btn->setBackgroundColor(UIColor::clearColor());
    btn->setTitleColor(UIColor::colorWithRed(250 / 255.0, 97 / 255.0, 67 / 255.0, 1), UIControlStateNormal);
    btn->setTitle(webSiteAddress(), UIControlStateNormal);
    btn->titleLabel()->setFont(appFont(15));
    btn->setHidden(true);
    // The view holds the button and the button holds this action, so a strong reference here would
    // keep the view alive for good.
    std::weak_ptr<RZBGMTipsView> weak = self<RZBGMTipsView>();
    btn->addAction([weak](UIControl& sender) {
        if (auto me = weak.lock())
            me->click(static_cast<UIButton&>(sender));
    }, UIControlEventTouchUpInside);
    addSubview(btn);

    lineView = UIView::create(CGRectZero);
    lineView->setBackgroundColor(grey(0.4));
    addSubview(lineView);
}

void RZBGMTipsView::setHaveResults(bool haveResults)
{
    m_haveResults = haveResults;
    const CGFloat screenWidth = UIScreen::mainScreen()->bounds().size.width;
    if (haveResults) {
        label1->setText(std::string("没有你想要的结果?"));
        label2->setText(std::string("到Folio电脑网页版,自定义上传你喜欢的音乐"));
        btn->setHidden(false);
        // On a screen 320 points wide the line is 249.6 points here and 128 in the other state.
        m_lineWidth = 0.78 * screenWidth;
    } else {
        label1->setText(std::string("搜索更多音乐"));
        label2->setText(std::string("例如: 匆匆那年"));
        btn->setHidden(true);
        m_lineWidth = 0.4 * screenWidth;
    }
    // The new line width reaches the line's frame only in layoutSubviews, and the view's own size
    // has not changed, so a layout has to be requested.
    setNeedsLayout();
    layoutIfNeeded();
}

void RZBGMTipsView::layoutSubviews()
{
    UIView::layoutSubviews();
    const CGFloat W = bounds().size.width, H = bounds().size.height;
    label1->setFrame(CGRectMake(0, 0.25 * H, W, 40));
    label2->setFrame(CGRectMake(0, 0.32 * H, W, 30));
    btn->setFrame(CGRectMake(0, 0.37 * H, W, 30));
    // The line sits midway between the first label's bottom and the second's top. With H = 600
    // these are 190 and 192, so the middle is 191 and the 0.8-point line runs from 190.6 to 191.4.
    const CGFloat middle = (CGRectGetMaxY(label1->frame()) + CGRectGetMinY(label2->frame())) / 2;
    lineView->setFrame(CGRectMake(W / 2 - m_lineWidth / 2, middle - 0.4, m_lineWidth, 0.8));
}

void RZBGMTipsView::click(UIButton& button)
{
    auto title = button.titleForState(UIControlStateNormal);
    if (!title)
        return;
    auto url = NSURL::URLWithString(*title);
    // An address without a scheme, such as "folio.example", is not opened.
    if (!url || url->scheme().empty())
        return;
    UIApplication::sharedApplication()->openURL(url);
}
