/*
 * Lays out a text box, a done button and a length counter, and keeps the text within a maximum
 * length. The caller hands in the maximum and then the text; from there each change of the box
 * arrives as a notification, is cut if too long and updates the counter. Done reads the box and
 * reports to the delegate and the block. The three pieces are owned by the view tree and held here
 * weakly, so each use locks them first.
 */
#include <Edit/View/Panels/RZTitleClickView.h>

#include <Foundation/NSString.h>
#include <Main/Category/UIButton+JX.h>
#include <Main/Category/UIView+Category.h>
#include <Main/Other/RZHUDToast.h>
#include <Profile/View/RZTipsTextView.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIPlaceholderTextView.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITextInputMode.h>

RZTitleClickView::RZTitleClickView(CGRect frame)
    : UIView(frame)
{
}

RZTitleClickView::~RZTitleClickView()
{
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

std::shared_ptr<RZTitleClickView> RZTitleClickView::init()
{
    auto view = makeObject<RZTitleClickView>(CGRectZero);
    view->build();
    return view;
}

void RZTitleClickView::build()
{
    const CGFloat W = UIScreen::mainScreen()->bounds().size.width;
    setBackgroundColor(UIColor::clearColor());

    auto box = RZTipsTextView::initWithFrame(CGRectMake(0, 0, W, 176));
    box->setPlaceholder("编写文字,可复制文字到此");
    box->setContentInset(UIEdgeInsetsMake(0, 0, 0, 0));
    box->setFont(UIFont::systemFontOfSize(16));
    box->setScrollEnabled(true);
    box->setBackgroundColor(UIColor::whiteColor());
    box->setKeyboardType(UIKeyboardTypeDefault);
    box->setReturnKeyType(UIReturnKeyDefault);
    box->setDelegate(self<RZTitleClickView>());
    box->setNotBecomeFrist(false);
    addSubview(box);
    tipsTextView = box;

    // The panel owns the button and the button owns this block; a strong capture would close a
    // cycle and the panel would never be freed.
    std::weak_ptr<RZTitleClickView> weak = self<RZTitleClickView>();
    auto done = UIButtonJX::btnaddTarget([weak](UIControl& sender) {
        if (auto strong = weak.lock())
            strong->returnBtnClick(std::dynamic_pointer_cast<UIButton>(sender.self<UIView>()));
    }, CGRectMake(0, 0, 40, 40), nullptr, nullptr);
    // Centred 25 from the top and right edges, the 40 x 40 button keeps a 5 point margin on both
    // sides.
    done->setCenter(CGPointMake(W - 25, 25));
    done->setBackgroundColor(UIColor::clearColor());
    auto finish = UIImage::imageNamed("edit finish_btn");
    done->setImage(finish, UIControlStateNormal);
    done->setImage(finish, UIControlStateHighlighted);
    addSubview(done);
    returnBtn = done;

    auto counter = UILabel::create(CGRectMake(0, 0, 100, 30));
    counter->setTextAlignment(NSTextAlignmentRight);
    counter->setTextColor(UIColor::grayColor());
    counter->setBackgroundColor(UIColor::clearColor());
    // The centre is (W - 60, 146), so the 100 x 30 label spans W - 110 to W - 10 across and 131 to
    // 161 down, inside the 176 high box.
    counter->setCenter(CGPointMake(W - 110 + 50, 176 - 30));
    counter->setText(NSString::format("0/%lld", static_cast<long long>(m_maxlength)));
    addSubview(counter);
    labalStr = counter;

    // Bound to this box's inner text view, so typing in other text views does not run the check.
    NSNotificationCenter::defaultCenter()->addObserver(self<RZTitleClickView>(), &RZTitleClickView::textViewEditChanged,
        UITextViewTextDidChangeNotification, box->textView);
}

// Only shows or hides the counter; its wording keeps the old maximum until setText or an edit
// rewrites it. Call this before setText when the panel is reused for another element.
void RZTitleClickView::setMaxlength(int64_t maxlength)
{
    m_maxlength = maxlength;
    if (auto counter = labalStr.lock())
        counter->setHidden(maxlength <= 0);
}

// The stored copy is what text() returns. Typing does not update it, so the current wording has to
// be read from the box.
void RZTitleClickView::setText(const std::string& text)
{
    m_text = text;
    auto box = tipsTextView.lock();
    if (box)
        box->setText(text);
    // Always the handed-in numbers, also over the limit: the counter must never show the previous
    // element's. The text itself is cut by the first edit.
    if (auto counter = labalStr.lock())
        counter->setText(NSString::format("%zu/%lld", NSString::length(text), static_cast<long long>(m_maxlength)));
}

bool RZTitleClickView::shouldChangeTextInRange(UITextView&, NSRange, const std::string&)
{
    // Every change is let in here; the length is enforced afterwards in textViewEditChanged, once
    // the box holds the result.
    return true;
}

void RZTitleClickView::textViewEditChanged(const NSNotification&)
{
    if (m_maxlength <= 0)
        return;
    auto box = tipsTextView.lock();
    if (!box)
        return;
    std::string typed = box->text();
    auto mode = UITextInputMode::currentInputMode();
    const bool chinese = mode && mode->primaryLanguage() == "zh-Hans";
    if (chinese && box->textView->markedTextRange())
        return; // still composing: the check waits for the committed text
    // The early return above guarantees a positive maximum; a negative one would become a huge
    // unsigned limit in this cast.
    const size_t limit = static_cast<size_t>(m_maxlength);
    if (NSString::length(typed) > limit) {
        RZHUDToast::showLoadMessage(std::string("超过最大字数了哦"), chinese ? std::nullopt : std::optional<std::string>("100"), nullptr);
        // Whole characters only: half a surrogate pair could not be written as UTF-8.
        typed = NSString::cutToLength(typed, limit);
        box->setText(typed);
    }
    // The length is measured again instead of printing the limit, as the cut may end below it:
    // with a limit of 10 and a surrogate pair across units 10 and 11, the text stops at 9 and the
    // counter reads "9/10".
    if (auto counter = labalStr.lock())
        counter->setText(NSString::format("%zu/%lld", NSString::length(typed), static_cast<long long>(m_maxlength)));
}

void RZTitleClickView::returnBtnClick(const std::shared_ptr<UIButton>& sender)
{
    // The delegate gets the box's present content, edits included, or an empty string if the box
    // is gone.
    auto box = tipsTextView.lock();
    const std::string current = box ? box->text() : std::string();
    if (auto d = delegate())
        d->returnTitleView(*this, nullptr, std::nullopt, oldGuid, current, Animation, color, FontFamily, shdowColor, false);
    if (sureBtn)
        sureBtn(sender);
}
