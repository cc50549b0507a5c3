/*
 * Runs a navigation bar whose buttons end in callbacks: a tap reaches back(), next() or change(),
 * which call leftBlock, rightBlock or switchBlock if one is set. setUp makes the back button, and
 * the layout and the back button's setters use it unchecked, so it must run before them. The next
 * button, the custom next button and the switch are made on first use and placed from the bar's
 * frame at that moment, so the bar should have its size by then.
 */
#include <ChooseModel/View/RZChooseModelNavBar.h>

#include <ChooseModel/View/RZNarBackButton.h>
#include <Foundation/Device.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>

namespace {

// From system version 7 on, app content runs under the status bar, so the bar's contents are
// placed lower there than on older systems.
bool modernSystem() { return Device::systemVersionNumber() >= 7; }
std::shared_ptr<UIColor> accent() { return UIColor::colorWithRed(250 / 255.0, 97 / 255.0, 67 / 255.0, 1); }
std::shared_ptr<UIColor> grey(double v) { return UIColor::colorWithRed(v / 255.0, v / 255.0, v / 255.0, 1); }

} // namespace

RZChooseModelNavBar::RZChooseModelNavBar(CGRect frame)
    : RZNavBar(frame)
{
}

std::shared_ptr<RZChooseModelNavBar> RZChooseModelNavBar::create() { return made<RZChooseModelNavBar>(); }

void RZChooseModelNavBar::setUp()
{
    RZNavBar::setUp();
    m_backBtn = RZNarBackButton::initWithFrame(CGRectZero);
    // Hidden to agree with m_couldBack, which starts false; layoutSubviews gives the button its
    // real frame.
    m_backBtn->setHidden(true);
    addSubview(m_backBtn);
}

void RZChooseModelNavBar::layoutSubviews()
{
    RZNavBar::layoutSubviews();
    const double h = frame().size.height;
    m_backBtn->setFrame(CGRectMake(0, 0, h, h));
    // Layout runs many times. Without this flag each pass would add another action, and one tap
    // would call back() repeatedly.
    if (!m_backTargetAdded) {
        m_backTargetAdded = true;
        // The bar owns the button and the button owns the closure, so capturing the bar strongly
        // would form a cycle that keeps both alive.
        std::weak_ptr<RZChooseModelNavBar> weak = self<RZChooseModelNavBar>();
        m_backBtn->addAction([weak](UIControl&) {
            if (auto bar = weak.lock())
                bar->back();
        }, UIControlEventTouchUpInside);
    }
}

void RZChooseModelNavBar::setCouldBack(bool could)
{
    m_couldBack = could;
    m_backBtn->setHidden(!could);
}

void RZChooseModelNavBar::setCouldNext(bool could)
{
    m_couldNext = could;
    // Goes through nextBtn(), so even setCouldNext(false) creates the button if there is none yet.
    nextBtn()->setHidden(!could);
}

void RZChooseModelNavBar::setCouldSwitch(bool could)
{
    m_couldSwitch = could;
    // The switch is visible as soon as switchView() makes it; a first call with false therefore
    // creates it and hides it at once.
    switchView()->setHidden(!could);
}

std::shared_ptr<UIButton> RZChooseModelNavBar::nextBtn()
{
    if (!m_nextBtn) {
        const double w = frame().size.width, h = frame().size.height;
        m_nextBtn = UIButton::buttonWithType(UIButtonTypeCustom);
        m_nextBtn->setTitle("完成", UIControlStateNormal);
        m_nextBtn->setTitleColor(accent(), UIControlStateNormal);
        m_nextBtn->setTitleColor(grey(176), UIControlStateHighlighted);
        m_nextBtn->setTitleColor(grey(221), UIControlStateDisabled);
        m_nextBtn->titleLabel()->setFont(UIFont::systemFontOfSize(16));
        // A bar 320 wide and 64 high gives x 270 and about 29.1 for both y and height, leaving 12
        // points free on the right. The frame is computed only here; changeNextBtnRect replaces it
        // later.
        CGRect f = CGRectMake(w - 50, h / 2.2, 38, h / 2.2);
        if (!modernSystem())
            f.origin.y -= 8.333333333333334;
        m_nextBtn->setFrame(f);
        std::weak_ptr<RZChooseModelNavBar> weak = self<RZChooseModelNavBar>();
        m_nextBtn->addAction([weak](UIControl&) {
            if (auto bar = weak.lock())
                bar->next();
        }, UIControlEventTouchUpInside);
        // Hidden at first, so changeNextBtnTitle and changeNextBtnRect can create and prepare the
        // button without showing it; setCouldNext(true) reveals it.
        m_nextBtn->setHidden(true);
        addSubview(m_nextBtn);
    }
    return m_nextBtn;
}

std::shared_ptr<RZNarNextButton> RZChooseModelNavBar::customNextBtn()
{
    if (!m_customNextBtn) {
        // Takes the full height and the last 49 points of the width, so x is 271 in a bar 320
        // wide. Its taps run the same next() as the plain button, but setCouldNext does not affect
        // it.
        m_customNextBtn = RZNarNextButton::initWithFrame(CGRectMake(frame().size.width - 49, 0, 49, frame().size.height));
        std::weak_ptr<RZChooseModelNavBar> weak = self<RZChooseModelNavBar>();
        m_customNextBtn->addAction([weak](UIControl&) {
            if (auto bar = weak.lock())
                bar->next();
        }, UIControlEventTouchUpInside);
        addSubview(m_customNextBtn);
    }
    return m_customNextBtn;
}

std::shared_ptr<UIView> RZChooseModelNavBar::switchView()
{
    if (!m_switchView) {
        auto view = UIImageView::create(CGRectMake(0, 0, 112, 27));
        // An image view ignores touches by default, and the segments inside it would then receive
        // no taps.
        view->setUserInteractionEnabled(true);
        CGPoint c = CGPointMake(frame().size.width / 2, frame().size.height / 2);
        // In a bar 64 high the centre moves from 32 down to 42 on version 7 and later; in one 44
        // high on an older system the block further down raises it from 22 to 16.
        if (modernSystem())
            c.y += 10;
        view->setCenter(c);
        view->layer()->setBorderWidth(1);
        view->layer()->setBorderColor(accent()->CGColor());
        view->layer()->setCornerRadius(4);
        // Cuts the square corners of the coloured segments to the rounded border.
        view->setClipsToBounds(true);
        const char* titles[] = { "模版", "单页" };
        std::weak_ptr<RZChooseModelNavBar> weak = self<RZChooseModelNavBar>();
        // Two segments of 56 fill the 112 points of the switch. The tag picks the title here and
        // is the value switchBlock receives, so the order of the titles matters to callers.
        for (long tag = 0; tag < 2; ++tag) {
            auto segment = UIButton::buttonWithType(UIButtonTypeCustom);
            segment->setFrame(CGRectMake(56.0 * double(tag), 0, 56, 27));
            segment->setTag(tag);
            segment->setTitle(titles[tag], UIControlStateNormal);
            segment->titleLabel()->setFont(UIFont::systemFontOfSize(14));
            segment->setTitleColor(accent(), UIControlStateNormal);
            segment->setTitleColor(UIColor::whiteColor(), UIControlStateSelected);
            segment->setBackgroundColor(UIColor::clearColor());
            // The first segment starts out selected without passing through change(), so
            // switchBlock does not run for it.
            if (tag == 0) {
                segment->setSelected(true);
                segment->setBackgroundColor(accent());
                m_selectedBtn = segment;
            }
            segment->addAction([weak](UIControl& sender) {
                if (auto bar = weak.lock())
                    bar->change(static_cast<UIButton&>(sender));
            }, UIControlEventTouchUpInside);
            view->addSubview(segment);
        }
        if (!modernSystem()) {
            CGPoint raised = view->center();
            raised.y -= 6;
            view->setCenter(raised);
        }
        m_switchView = view;
        addSubview(view);
    }
    return m_switchView;
}

void RZChooseModelNavBar::changeBtnTitle(const std::string& title)
{
    m_backBtn->setTitle(title, UIControlStateNormal);
}

void RZChooseModelNavBar::changeBackBtnTitle(const std::string& title, const std::shared_ptr<UIImage>& normal, const std::shared_ptr<UIImage>& highlighted)
{
    m_backBtn->setNormalBtn(true);
    m_backBtn->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    m_backBtn->setTitle(title, UIControlStateNormal);
    m_backBtn->setImage(normal, UIControlStateNormal);
    m_backBtn->setImage(highlighted, UIControlStateHighlighted);
    // setNormalBtn only stores a flag; the new layout pass makes the button ask for its picture
    // and title rectangles again. Nothing in this class sets the flag back, so later
    // changeBtnTitle calls keep this arrangement.
    m_backBtn->setNeedsLayout();
}

void RZChooseModelNavBar::changeNextBtnTitle(const std::string& title, const std::shared_ptr<UIImage>& normal, const std::shared_ptr<UIImage>& highlighted)
{
    auto button = nextBtn();
    button->setTitle(title, UIControlStateNormal);
    button->setImage(normal, UIControlStateNormal);
    button->setImage(highlighted, UIControlStateHighlighted);
}

void RZChooseModelNavBar::changeCustomNextBtnTitle(const std::string& title, const std::shared_ptr<UIImage>& normal, const std::shared_ptr<UIImage>& highlighted)
{
    auto button = customNextBtn();
    button->setTitle(title, UIControlStateNormal);
    button->setImage(normal, UIControlStateNormal);
    button->setImage(highlighted, UIControlStateHighlighted);
}

void RZChooseModelNavBar::changeNextBtnRect(CGRect rect) { nextBtn()->setFrame(rect); }
void RZChooseModelNavBar::changeCustomNextBtnRect(CGRect rect) { customNextBtn()->setFrame(rect); }

void RZChooseModelNavBar::next()
{
    if (rightBlock)
        rightBlock();
}

void RZChooseModelNavBar::back()
{
    if (leftBlock)
        leftBlock();
}

void RZChooseModelNavBar::change(UIButton& segment)
{
    // The old segment is cleared before the new one is marked, so tapping the selected segment
    // again leaves it selected.
    if (auto previous = m_selectedBtn.lock()) {
        previous->setSelected(false);
        previous->setBackgroundColor(UIColor::clearColor());
    }
    segment.setSelected(true);
    segment.setBackgroundColor(accent());
    // Recorded before the callback, so a switchBlock that asks for selectedBtn() gets the new
    // segment. The callback also runs when the same segment is tapped again.
    m_selectedBtn = segment.self<UIButton>();
    if (switchBlock)
        switchBlock(segment.tag());
}
