/*
 * Lays out a row of captioned picture buttons and reports a tap to the delegate as the button's
 * tag. Pictures, titles, buttons and captions are parallel lists: entry i of each belongs to the
 * button with tag i + 1, so their order must change together, along with whatever the delegate
 * does for each tag.
 */
#include <Edit/View/Panels/RZEditAddView.h>

#include <Main/Category/UIView+Category.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>

namespace {

std::shared_ptr<UIColor> rgb(double r, double g, double b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

} // namespace

RZEditAddView::RZEditAddView(CGRect frame)
    : UIView(frame)
{
}

std::shared_ptr<RZEditAddView> RZEditAddView::initWithFrame(CGRect frame)
{
    auto menu = makeObject<RZEditAddView>(frame);
    menu->setBackgroundColor(rgb(246, 245, 250));
    menu->build();
    return menu;
}

// Filled on first use, which is the loop in build(), and kept afterwards. It must be no longer
// than btnTitles(), which is read with the same index.
const std::vector<std::string>& RZEditAddView::btnImages()
{
    if (m_btnImages.empty())
        m_btnImages = { "text_btn", "new page_btn" };
    return m_btnImages;
}

const std::vector<std::string>& RZEditAddView::btnTitles()
{
    if (m_btnTitles.empty())
        m_btnTitles = { "文字", "新页" };
    return m_btnTitles;
}

void RZEditAddView::build()
{
    // The width left beside two 40-point buttons, split into three equal gaps. A width of 320
    // gives g = 80 and buttons at x = 80 and 200. A third entry would need both the 80 and the 3
    // changed.
    const CGFloat g = (UIScreen::mainScreen()->bounds().size.width - 80) / 3;
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", 10);
    for (size_t i = 0; i < btnImages().size(); ++i) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(CGRectMake(g + (g + 40) * CGFloat(i), 25, 40, 40));
        button->setBackgroundImage(UIImage::imageNamed(btnImages()[i]), UIControlStateNormal);
        button->setTag(long(i) + 1);
        button->addTarget(self<RZEditAddView>(), &RZEditAddView::btnClick, UIControlEventTouchUpInside);
        addSubview(button);
        m_items.push_back(button);

        auto caption = UILabel::create(CGRectMake(0, button->frame().origin.y + button->frame().size.height + 6, 40, 10));
        UIViewCategory::setCenterX(*caption, button->center().x);
        caption->setTextAlignment(NSTextAlignmentCenter);
        // fontWithName gives null when the font is not installed, so the system font takes over.
        caption->setFont(font ? font : UIFont::systemFontOfSize(10));
        caption->setTextColor(rgb(25, 26, 27));
        addSubview(caption);
        m_labels.push_back(caption);
        caption->setText(btnTitles()[i]);
    }
    // The width is taken once, at build time, so the frame given to initWithFrame should already
    // have its final width.
    auto line = UIView::create(CGRectMake(0, 0.5, bounds().size.width, 1));
    line->setBackgroundColor(rgb(210, 210, 210));
    addSubview(line);
}

void RZEditAddView::setAllowAddText(bool allow)
{
    if (m_items.empty())
        return;
    // Entry 0 is the text button. Its grey picture is set for the disabled state alone, so
    // enabling needs no picture restored, but the caption's colour has no such state and is set
    // both ways.
    m_items[0]->setEnabled(allow);
    if (allow) {
        m_labels[0]->setTextColor(rgb(25, 26, 27));
    } else {
        m_items[0]->setBackgroundImage(UIImage::imageNamed("text_disable_btn"), UIControlStateDisabled);
        m_labels[0]->setTextColor(rgb(213, 213, 213));
    }
}

void RZEditAddView::btnClick(const std::shared_ptr<UIButton>& sender)
{
    if (!sender)
        return;
    if (auto d = delegate())
        d->editAddView(*this, sender->tag());
}
