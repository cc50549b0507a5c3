/*
 * Lets the user choose font, colour, direction and alignment, and reports each choice to the
 * delegate. stupSubViews builds the four pages, and the view tags then steer the callbacks: 1 is
 * the scroll view, 2 the fonts, 3 and 4 the colours. A font or colour set from outside is stored
 * and shown by a reload, in which willDisplayCell marks the matching swatch; the buttons are
 * marked directly through mark. The setters use the subviews, so the panel has to come from
 * initWithFrame.
 */
#include <Edit/View/Panels/RZTextSettingView.h>

#include <Edit/View/Panels/RZTextSettingViewCell.h>
#include <Foundation/NSString.h>
#include <Main/Category/UIColorCategory.h>
#include <Main/Category/UIImage+Category.h>
#include <Main/Category/UIView+Category.h>
#include <UIKit/UIButton.h>
#include <UIKit/UICollectionViewFlowLayout.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIPageControl.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIScrollView.h>

#include <cmath>

namespace {

const char* const kSwatch = "RZTextSettingViewCell";

std::shared_ptr<UIColor> panelGrey() { return UIColor::colorWithRed(85 / 255.0, 89 / 255.0, 90 / 255.0, 1); }

CGFloat screenWidth() { return UIScreen::mainScreen()->bounds().size.width; }

std::shared_ptr<UIFont> captionFont()
{
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", 9);
    return font ? font : UIFont::systemFontOfSize(9);
}

} // namespace

RZTextSettingView::RZTextSettingView(CGRect frame)
    : UIView(frame)
{
}

std::shared_ptr<RZTextSettingView> RZTextSettingView::initWithFrame(CGRect frame)
{
    auto view = makeObject<RZTextSettingView>(frame);
    view->setBackgroundColor(UIColor::whiteColor());
    view->stupSubViews();
    return view;
}

// Five units plus a fixed share of 170/320 fill the width. At W = 320 the unit is (320 - 170) / 5
// = 30; at 375 it is about 35.16.
CGFloat RZTextSettingView::unit()
{
    const CGFloat W = screenWidth();
    return (W - 170 * W / 320) / 5;
}

CGFloat RZTextSettingView::gap() { return 20 * screenWidth() / 320; }

// Computed on first use and then kept, with 0 meaning not yet computed. A unit of 35.16 gives 35.
int64_t RZTextSettingView::itemWidth()
{
    if (m_itemWidth == 0)
        m_itemWidth = static_cast<int64_t>(std::trunc(unit()));
    return m_itemWidth;
}

// The position in this list is both the item number on the font page and the value of m_fontIndex.
// numberOfItemsInSection states the count of 9 separately, so the two must change together.
const std::vector<std::string>& RZTextSettingView::fonts()
{
    if (m_fonts.empty())
        m_fonts = { "HYPPTiJ", "FZJDJW", "FZJingLeiS-R-GB", "FZQingKeBenYueSongS-R-GB", "FZXingKai-S04S", "HYNanGongJ",
            "FZYunDongHeiS-M-GB", "FZYouXian-Z09S", "FZLanTingHei-L-GBK" };
    return m_fonts;
}

// The last entry must stay the white one, because cellForItemAtIndexPath flags the last swatch of
// this page as white. The count of 10 is fixed in numberOfItemsInSection.
const std::vector<std::string>& RZTextSettingView::colors()
{
    if (m_colors.empty())
        m_colors = { "#000000", "#616161", "#1f43c9", "#48bbf9", "#d82c33", "#da2668", "#fa6143", "#f8c042", "#fff006", "#ffffff" };
    return m_colors;
}

const std::vector<std::string>& RZTextSettingView::colors2()
{
    if (m_colors2.empty())
        m_colors2 = { "#29b76d", "#94b947", "#44abb4", "#8964ff", "#ff8abe", "#3d6b8c", "#806b92", "#bba69a", "#e0d8c3", "#dcdcdc" };
    return m_colors2;
}

void RZTextSettingView::stupSubViews()
{
    const CGFloat w = bounds().size.width, h = bounds().size.height;
    const CGFloat s = unit(), g = gap(), W = screenWidth();
    const CGFloat n = CGFloat(itemWidth());
    auto me = self<RZTextSettingView>();

    scrollView = UIScrollView::create(bounds());
    scrollView->setTag(1);
    scrollView->setBackgroundColor(UIColor::clearColor());
    scrollView->setPagingEnabled(true);
    scrollView->showsHorizontalScrollIndicator = false;
    scrollView->showsVerticalScrollIndicator = false;
    scrollView->setContentSize(CGSizeMake(4 * w, h));
    scrollView->setDelegate(me);
    addSubview(scrollView);

    auto collection = [&](CGRect frame, long tag) {
        auto layout = UICollectionViewFlowLayout::create();
        // At W = 320 an item is 30 by 30 and the gap 20. Five items need 230 of the 270 points
        // between the insets and a sixth would need 280, so ten colours make two rows.
        layout->itemSize = CGSizeMake(n, s);
        layout->sectionInset = UIEdgeInsetsMake(28, 25, 28, 25);
        layout->minimumInteritemSpacing = g;
        layout->minimumLineSpacing = g;
        auto view = UICollectionView::create(frame, layout);
        view->setTag(tag);
        view->setBackgroundColor(UIColor::clearColor());
        view->registerClassForCellWithReuseIdentifier<RZTextSettingViewCell>(kSwatch);
        view->setDataSource(me);
        view->setDelegate(me);
        scrollView->addSubview(view);
        return view;
    };
    fontsCollectionView = collection(CGRectMake(0, 0, w, h), 2);

    auto buttons = UIView::create(CGRectMake(w, 0, w, h));
    buttons->setBackgroundColor(UIColor::clearColor());
    scrollView->addSubview(buttons);

    colorsCollectionView = collection(CGRectMake(2 * w, 0, w, h), 3);
    colorsCollectionView2 = collection(CGRectMake(3 * w, 0, w, h), 4);

    // At W = 320 the indicator spans 131 to 143, inside a panel 2 * 30 + 88 = 148 high.
    pageControl = UIPageControl::create(CGRectMake(0, 2 * s + 71, W, 12));
    pageControl->setNumberOfPages(4);
    pageControl->setPageIndicatorTintColor(UIColor::colorWithRed(203 / 255.0, 202 / 255.0, 208 / 255.0, 1));
    pageControl->setCurrentPageIndicatorTintColor(UIColor::colorWithRed(250 / 255.0, 97 / 255.0, 67 / 255.0, 1));
    addSubview(pageControl);

    struct SettingButton {
        long tag;
        const char* image;
        const char* caption;
    };
    const SettingButton settingButtons[] = { { 1, "horizontal_nor", "横向" }, { 2, "vertical_nor", "竖向" }, { 3, "left_nor", "左对齐" },
        { 4, "middle_nor", "居中" }, { 5, "right_nor", "右对齐" } };
    std::shared_ptr<UIButton> made[5];
    CGFloat left = 25;
    for (int i = 0; i < 5; ++i) {
        // Buttons of one group stand a gap apart, and the alignment group starts farther right. At
        // W = 320 the left edges are 25, 75, 165, 215 and 265, the third being 75 + 30 + 110 - 50;
        // the last button ends at 295, which leaves the same 25 as on the left.
        if (i == 1 || i == 3 || i == 4)
            left = made[i - 1]->frame().origin.x + n + g;
        else if (i == 2)
            left = made[1]->frame().origin.x + n + 110 * W / 320 - 50;
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(CGRectMake(left, 28, n, s));
        button->setTag(settingButtons[i].tag);
        button->layer()->setCornerRadius(s / 2);
        button->layer()->setBorderWidth(1);
        button->layer()->setBorderColor(panelGrey()->CGColor());
        if (auto image = UIImage::imageNamed(settingButtons[i].image)) {
            button->setImage(image, UIControlStateNormal);
            // The selected picture is tinted white because mark fills a selected button with dark
            // grey.
            button->setImage(UIImageCategory::imageWithColor(*image, UIColor::whiteColor()), UIControlStateSelected);
        }
        button->addTarget(me, &RZTextSettingView::settingClick, UIControlEventTouchUpInside);
        buttons->addSubview(button);
        made[i] = button;

        auto caption = UILabel::create(CGRectMake(0, 28 + s + 5, n, 9));
        UIViewCategory::setCenterX(*caption, button->center().x);
        caption->setTextAlignment(NSTextAlignmentCenter);
        caption->setTextColor(panelGrey());
        caption->setFont(captionFont());
        caption->setText(std::string(settingButtons[i].caption));
        buttons->addSubview(caption);
    }
    horizontalBtn = made[0];
    verticalBtn = made[1];
    textLeftBtn = made[2];
    textCenterBtn = made[3];
    textRightBtn = made[4];
}

void RZTextSettingView::setFontName(const std::optional<std::string>& fontName)
{
    // A name in no list (or none) marks no font: the previous element's mark must not stay.
    m_fontIndex = -1;
    if (fontName) {
        const auto& list = fonts();
        for (size_t i = 0; i < list.size(); ++i)
            if (NSString::caseInsensitiveCompare(list[i], *fontName) == NSOrderedSame) {
                m_fontIndex = int64_t(i);
                break;
            }
    }
    // The reload displays the cells again, and willDisplayCell then marks the one at the new
    // index.
    fontsCollectionView->reloadData();
}

void RZTextSettingView::setColorString(const std::string& colorString)
{
    m_colorString = colorString;
    // Both pages are reloaded, since the old mark may be on one and the new mark on the other.
    colorsCollectionView->reloadData();
    colorsCollectionView2->reloadData();
}

// Clears the group's previous button before marking the new one, so a second tap on the marked
// button leaves it marked. The group is empty before the first mark, and then there is nothing to
// clear.
void RZTextSettingView::mark(const std::shared_ptr<UIButton>& button, std::weak_ptr<UIButton>& group)
{
    if (auto old = group.lock()) {
        old->setSelected(false);
        old->setBackgroundColor(UIColor::whiteColor());
    }
    button->setSelected(true);
    button->setBackgroundColor(panelGrey());
    group = button;
}

void RZTextSettingView::setTextAlignment(int64_t alignment)
{
    // These codes differ from the button tags: centre is 1 here but tag 4, right is 2 here but tag
    // 5.
    mark(alignment == 1 ? textCenterBtn : alignment == 2 ? textRightBtn : textLeftBtn, defultAligentBtn);
}

void RZTextSettingView::setTextDirection(int64_t direction)
{
    mark(direction == 2 ? verticalBtn : horizontalBtn, defultDirectionBtn);
}

void RZTextSettingView::settingClick(const std::shared_ptr<UIButton>& sender)
{
    if (!sender)
        return;
    const long tag = sender->tag();
    // Tags 1 and 2 are the direction pair, 3 to 5 the alignment buttons; two groups let one of
    // each stay marked.
    mark(sender, tag == 1 || tag == 2 ? defultDirectionBtn : defultAligentBtn);
    if (auto d = delegate())
        d->textSettingViewSettingTextWith(*this, tag);
}

long RZTextSettingView::numberOfItemsInSection(UICollectionView& view, long)
{
    // Must equal the list sizes, as cellForItemAtIndexPath indexes the lists without a check.
    return view.tag() == 2 ? 9 : 10;
}

std::shared_ptr<UICollectionViewCell> RZTextSettingView::cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& indexPath)
{
    auto cell = std::static_pointer_cast<RZTextSettingViewCell>(view.dequeueReusableCellWithReuseIdentifier(kSwatch, indexPath));
    const size_t i = size_t(indexPath.item());
    if (view.tag() == 2) {
        cell->setFontName(fonts()[i]);
    } else if (view.tag() == 4) {
        cell->setColor(UIColorCategory::colorWithHexString(std::string_view(colors2()[i])));
        cell->setColorStr(colors2()[i]);
        cell->setIsWhite(false);
    } else {
        cell->setIsWhite(i == colors().size() - 1);
        cell->setColor(UIColorCategory::colorWithHexString(std::string_view(colors()[i])));
        cell->setColorStr(colors()[i]);
    }
    // Comes last because setType draws from the colour and the white flag set above. The view's
    // tag serves as the type: 2 for a font, 3 or 4 for a colour.
    cell->setType(view.tag());
    return cell;
}

void RZTextSettingView::willDisplayCell(UICollectionView& view, const std::shared_ptr<UICollectionViewCell>& cell, const NSIndexPath& indexPath)
{
    auto swatch = std::dynamic_pointer_cast<RZTextSettingViewCell>(cell);
    if (!swatch)
        return;
    if (view.tag() == 2) {
        const bool marked = indexPath.item() == m_fontIndex;
        // Set in both directions, because a reused cell may still carry the mark of another item.
        swatch->setSelected(marked);
        if (marked)
            defultFontCell = swatch;
    } else {
        // An empty colour marks nothing, while "#FF8ABE" matches "#ff8abe" on the second colour
        // page.
        const bool marked = !m_colorString.empty() && NSString::caseInsensitiveCompare(swatch->colorStr(), m_colorString) == NSOrderedSame;
        swatch->setSelected(marked);
        if (marked)
            defultColorCell = swatch;
    }
}

void RZTextSettingView::didSelectItemAtIndexPath(UICollectionView& view, const NSIndexPath& indexPath)
{
    auto swatch = std::dynamic_pointer_cast<RZTextSettingViewCell>(view.cellForItemAtIndexPath(indexPath));
    // The panel keeps the marks itself, so a second tap on the marked swatch is a tap again.
    view.deselectItemAtIndexPath(indexPath, false);
    const size_t i = size_t(indexPath.item());
    if (view.tag() == 2) {
        if (auto old = defultFontCell.lock(); old && old != swatch)
            old->setSelected(false);
        if (swatch) {
            swatch->setSelected(true);
            defultFontCell = swatch;
        }
        if (auto d = delegate())
            d->textSettingViewDidSelectedFontWhitFontName(*this, fonts()[i]);
        return;
    }
    const std::string chosen = view.tag() == 4 ? colors2()[i] : colors()[i];
    if (auto old = defultColorCell.lock())
        old->setSelected(false);
    defultColorCell = swatch;
    // Stores the colour and reloads both pages; willDisplayCell marks the swatch in that reload,
    // so it is not marked here.
    setColorString(chosen);
    if (auto d = delegate())
        d->textSettingViewDidSelectedColorWhitColorString(*this, chosen);
}

void RZTextSettingView::scrollViewDidScroll(UIScrollView& view)
{
    // The panel is also the delegate of the three collection views, whose own scrolling must not
    // move the page indicator.
    if (view.tag() != 1)
        return;
    const CGFloat w = view.bounds().size.width;
    if (w <= 0)
        return;
    const CGFloat x = view.contentOffset().x;
    // Picks the nearest page, changing at the halfway point. With w = 320, x = 159 gives
    // floor(-0.003) + 1 = 0, x = 160 gives 0 + 1 = 1, and x = 960 gives floor(2.5) + 1 = 3.
    pageControl->setCurrentPage(long(std::floor((x - w / 2) / w)) + 1);
}
