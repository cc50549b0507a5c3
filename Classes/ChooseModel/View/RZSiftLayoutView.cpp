/*
 * Shows a scrolling row of category buttons with an underline below the selected one. The
 * categories are turned into buttons once, when the view is made, and each button's tag is its
 * index in m_selectInfoArray. A tap goes to selectModel, which uses that tag to find the title,
 * moves the underline and tells the delegate. m_selectedBtn and m_lineView carry the selection
 * between taps.
 */
#include <ChooseModel/View/RZSiftLayoutView.h>

#include <Foundation/Log.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSPropertyList.h>
#include <Main/Category/NSObjectCategory.h>
#include <UIKit/NSParagraphStyle.h>
#include <UIKit/NSStringDrawing.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScrollView.h>

#include <limits>

namespace {
// Used both for drawing the titles and for measuring them; if the two differed, button and
// underline widths would no longer fit the text.
const char* const kFontName = "FZLanTingHei-L-GBK";
constexpr CGFloat kFontSize = 14;
} // namespace

RZSiftLayoutView::RZSiftLayoutView(CGRect frame, Json categories)
    : UIView(frame)
    , m_selectInfoArray(std::move(categories))
{
    // Titles are looked up by position, so anything but an array becomes an empty one and the row
    // simply has no buttons.
    if (!m_selectInfoArray.is_array())
        m_selectInfoArray = Json::array();
}

std::shared_ptr<RZSiftLayoutView> RZSiftLayoutView::initWithFrame(CGRect frame)
{
    return initWithFrame(frame, bundleCategories());
}

std::shared_ptr<RZSiftLayoutView> RZSiftLayoutView::initWithFrame(CGRect frame, Json categories)
{
    auto bar = makeObject<RZSiftLayoutView>(frame, std::move(categories));
    bar->setBackgroundColor(UIColor::colorWithWhite(1, 0.95));
    // The buttons take self<RZSiftLayoutView>() as their target, so they are made after
    // construction.
    bar->stupSubViews();
    return bar;
}

Json RZSiftLayoutView::bundleCategories()
{
    auto path = NSBundle::mainBundle()->pathForResource("SelectLayout", "plist");
    if (!path) {
        Log::warning("the category list SelectLayout.plist is not in the bundle");
        return Json::array();
    }
    return NSPropertyList::arrayWithContentsOfFile(*path);
}

std::shared_ptr<UIColor> RZSiftLayoutView::accentColor()
{
    return UIColor::colorWithRed(250 / 255.0, 97 / 255.0, 67 / 255.0, 1);
}

std::string RZSiftLayoutView::titleAt(const Json& list, size_t i)
{
    // Also catches a negative tag: cast to size_t it becomes a huge index and yields an empty
    // title.
    if (i >= list.size())
        return {};
    // An entry that is not a dictionary, or has no text "Title", shows an empty button.
    return JSON::string(list[i], "Title").value_or("");
}

CGFloat RZSiftLayoutView::titleWidth(const std::string& title) const
{
    auto style = NSParagraphStyle::defaultParagraphStyle();
    style->lineBreakMode = NSLineBreakByCharWrapping;
    const NSAttributes attributes { { NSFontAttributeName, UIFont::fontWithName(kFontName, kFontSize) },
        { NSParagraphStyleAttributeName, style } };
    // The unlimited width keeps the title from wrapping, so the result is the length of the text
    // on one line.
    return NSStringDrawing::boundingRectWithSize(title, CGSizeMake(std::numeric_limits<double>::max(), frame().size.height),
        NSStringDrawingUsesLineFragmentOrigin, attributes)
        .size.width;
}

void RZSiftLayoutView::stupSubViews()
{
    m_scrollView = UIScrollView::create(bounds());
    m_scrollView->showsHorizontalScrollIndicator = false;
    addSubview(m_scrollView);
    stupBtnsWith(m_selectInfoArray);
}

void RZSiftLayoutView::stupBtnsWith(const Json& list)
{
    const CGFloat height = frame().size.height;
    CGFloat x = NSObjectCategory::getDevice() == "iPhone7,2" ? 5 : 0;
    CGFloat firstWidth = 0;
    CGFloat firstCenterX = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string title = titleAt(list, i);
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setTitle(title, UIControlStateNormal);
        button->setTitleColor(UIColor::colorWithRed(107 / 255.0, 112 / 255.0, 115 / 255.0, 1), UIControlStateNormal);
        button->setTitleColor(accentColor(), UIControlStateSelected);
        button->titleLabel()->setFont(UIFont::fontWithName(kFontName, kFontSize));
        button->setTag(static_cast<long>(i));
        button->addTarget(self<RZSiftLayoutView>(), &RZSiftLayoutView::selectModel, UIControlEventTouchUpInside);
        const CGFloat w = titleWidth(title);
        // Each button is its title plus 35 points and starts where the last one ended. With titles
        // 28 wide and x starting at 0, the first covers 0 to 63 and the second 63 to 126.
        button->setFrame(CGRectMake(x, 0, w + 35, height));
        x += button->frame().size.width;
        if (i == 0) {
            // The first category is selected without calling selectModel, so the delegate hears
            // nothing about it.
            button->setSelected(true);
            m_selectedBtn = button;
            firstWidth = w + 4;
            firstCenterX = button->center().x;
        }
        m_scrollView->addSubview(button);
        m_buttons.push_back(button);
    }
    m_scrollView->setContentSize(CGSizeMake(x, height));

    // The x of 26 is provisional: the line is centred under the first button below. A title 28
    // wide gives a line of 32 centred at 31.5.
    m_lineView = UIView::create(CGRectMake(26, height - 2, firstWidth, 2));
    // With no entries there is no first button: the underline stays where it was made, 0 wide.
    if (!m_buttons.empty())
        m_lineView->setCenter(CGPointMake(firstCenterX, m_lineView->center().y));
    m_lineView->setBackgroundColor(accentColor());
    m_scrollView->addSubview(m_lineView);
}

void RZSiftLayoutView::selectModel(const std::shared_ptr<UIButton>& sender)
{
    if (!sender)
        return;
    // Deselecting comes first, so a second tap on the current button still ends with it selected.
    auto previous = selectedBtn();
    if (previous)
        previous->setSelected(false);
    sender->setSelected(true);
    // A repeated tap skips the animation, as the underline is already in place, but the delegate
    // is still told.
    if (!previous || sender->tag() != previous->tag()) {
        const CGFloat w = titleWidth(titleAt(m_selectInfoArray, static_cast<size_t>(sender->tag())));
        // The closure holds the line itself and plain numbers, so it does not depend on the view.
        auto line = m_lineView;
        const CGFloat centerX = sender->center().x;
        UIView::animateWithDuration(0.3, [line, w, centerX] {
            CGRect f = line->frame();
            // The width is set before the centre because resizing from a fixed origin shifts the
            // centre. For a title 28 wide on a button centred at 94.5, the line becomes 32 wide
            // and starts at 78.5.
            f.size.width = w + 4;
            line->setFrame(f);
            line->setCenter(CGPointMake(centerX, line->center().y));
        });
    }
    // Stored before the delegate is called, so selectedBtn() already returns the new button there.
    m_selectedBtn = sender;
    if (auto d = delegate())
        d->siftModelViewDidSelectedWith(*this, titleAt(m_selectInfoArray, static_cast<size_t>(sender->tag())));
}

void RZSiftLayoutView::drawRect(CGRect)
{
    auto ctx = UIGraphicsGetCurrentContext();
    const CGFloat w = frame().size.width, h = frame().size.height;
    CGContextSetLineWidth(ctx, 1);
    CGContextSetLineCap(ctx, kCGLineCapButt);
    CGContextSetStrokeColorWithColor(ctx, UIColor::colorWithWhite(0, 0.1)->CGColor());
    // A stroke is centred on its path, so with the path on the bottom edge only the upper half of
    // the 1 point line falls inside the view.
    CGContextMoveToPoint(ctx, 0, h);
    CGContextAddLineToPoint(ctx, w, h);
    CGContextStrokePath(ctx);
}
