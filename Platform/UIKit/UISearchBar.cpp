/*
 * Assembles a bar from a background image view, a rounded text field and a cancel button, and
 * turns the field's events into calls on the bar's delegate. Editing begin and end and the return
 * key arrive through a private field delegate, text changes and the cancel tap through control
 * actions; each path locks weak pointers first and does nothing when the bar or its delegate has
 * gone. Text, placeholder and first-responder calls pass straight to the field, which holds that
 * state. create() runs setup() before handing the bar out, because those calls need the subviews
 * it makes.
 */
#include <UIKit/UISearchBar.h>

#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UITextField.h>

// The bar owns this object through m_fieldDelegate, so it points back weakly; a strong pointer
// would keep both alive for good.
class UISearchBar::FieldDelegate : public UITextFieldDelegate {
public:
    std::weak_ptr<UISearchBar> bar;
    bool textFieldShouldBeginEditing(UITextField&) override
    {
        auto b = bar.lock();
        auto d = b ? b->delegate() : nullptr;
        // With no bar or no delegate the answer is yes, so a bar without a delegate can still be
        // edited.
        return !d || d->searchBarShouldBeginEditing(*b);
    }
    void textFieldDidBeginEditing(UITextField&) override
    {
        if (auto b = bar.lock())
            if (auto d = b->delegate())
                d->searchBarTextDidBeginEditing(*b);
    }
    bool textFieldShouldEndEditing(UITextField&) override
    {
        auto b = bar.lock();
        auto d = b ? b->delegate() : nullptr;
        return !d || d->searchBarShouldEndEditing(*b);
    }
    void textFieldDidEndEditing(UITextField&) override
    {
        if (auto b = bar.lock())
            if (auto d = b->delegate())
                d->searchBarTextDidEndEditing(*b);
    }
    bool textFieldShouldReturn(UITextField&) override
    {
        if (auto b = bar.lock())
            if (auto d = b->delegate())
                d->searchBarSearchButtonClicked(*b);
        // Nothing here ends editing: a delegate that wants the keyboard gone after a search calls
        // resignFirstResponder() itself.
        return false;
    }
};

std::shared_ptr<UISearchBar> UISearchBar::create(CGRect frame)
{
    // A frame without a positive height gets 44 points and keeps its origin and width, so the
    // default CGRectZero becomes 0 by 44.
    auto b = makeObject<UISearchBar>(frame.size.height > 0 ? frame : CGRectMake(frame.origin.x, frame.origin.y, frame.size.width, 44));
    b->setup();
    return b;
}

void UISearchBar::setup()
{
    m_background = UIImageView::create();
    // Added first so that it lies behind the field and the button.
    addSubview(m_background);
    m_field = UITextField::create();
    m_field->setBorderStyle(UITextBorderStyleRoundedRect);
    m_field->setFont(UIFont::systemFontOfSize(14));
    m_field->returnKeyType = UIReturnKeySearch;
    m_field->layer()->setCornerRadius(5);
    m_fieldDelegate = std::make_shared<FieldDelegate>();
    m_fieldDelegate->bar = weakSelf<UISearchBar>();
    m_field->setDelegate(m_fieldDelegate);
    // The actions are stored in controls the bar owns; capturing the bar strongly would make a
    // cycle.
    std::weak_ptr<UISearchBar> weak = weakSelf<UISearchBar>();
    m_field->addAction([weak](UIControl&) {
        if (auto b = weak.lock())
            if (auto d = b->delegate())
                d->textDidChange(*b, b->text());
    }, UIControlEventEditingChanged);
    addSubview(m_field);
    m_cancel = UIButton::buttonWithType(UIButtonTypeSystem);
    m_cancel->setTitle(std::string("取消"), UIControlStateNormal);
    m_cancel->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    m_cancel->addAction([weak](UIControl&) {
        if (auto b = weak.lock())
            if (auto d = b->delegate())
                d->searchBarCancelButtonClicked(*b);
    }, UIControlEventTouchUpInside);
    // Hidden to match the initial false of m_showsCancel.
    m_cancel->setHidden(true);
    addSubview(m_cancel);
    setSearchBarStyle(searchBarStyle);
}

std::string UISearchBar::text() const
{
    return m_field->text();
}

void UISearchBar::setText(const std::optional<std::string>& text)
{
    m_field->setText(text);
}

std::optional<std::string> UISearchBar::placeholder() const
{
    return m_field->placeholder();
}

void UISearchBar::setPlaceholder(const std::optional<std::string>& p)
{
    m_field->setPlaceholder(p);
}

void UISearchBar::setSearchBarStyle(UISearchBarStyle s)
{
    searchBarStyle = s;
    // barTintColor is read here and nowhere else, so assign it before calling this; the minimal
    // style ignores it and has no colour.
    m_background->setBackgroundColor(s == UISearchBarStyleMinimal ? nullptr : (barTintColor ? barTintColor : UIColor::colorWithRed(201 / 255.0, 201 / 255.0, 206 / 255.0, 1)));
}

void UISearchBar::setBackgroundImage(const std::shared_ptr<UIImage>& image)
{
    m_background->setImage(image);
    // An image replaces the colour. After a null image the colour comes back only when
    // setSearchBarStyle() runs.
    if (image)
        m_background->setBackgroundColor(nullptr);
}

void UISearchBar::setShowsCancelButton(bool shows, bool)
{
    m_showsCancel = shows;
    m_cancel->setHidden(!shows);
    // The field's width depends on the button, so the frames must be worked out again; the
    // animated flag has no effect.
    setNeedsLayout();
}

bool UISearchBar::becomeFirstResponder()
{
    return m_field->becomeFirstResponder();
}

bool UISearchBar::resignFirstResponder()
{
    return m_field->resignFirstResponder();
}

bool UISearchBar::isFirstResponder() const
{
    return m_field->isFirstResponder();
}

void UISearchBar::layoutSubviews()
{
    UIView::layoutSubviews();
    CGRect b = bounds();
    m_background->setFrame(b);
    // At a width of 320 with the button shown, the field runs from 8 to 256 and the button from
    // 264 to 320; without it the field is 304 wide.
    CGFloat cancel = m_showsCancel ? 56 : 0;
    m_cancel->setFrame(CGRectMake(b.size.width - cancel, 0, cancel, b.size.height));
    m_field->setFrame(CGRectMake(8, (b.size.height - 28) / 2, b.size.width - 16 - cancel, 28));
}
