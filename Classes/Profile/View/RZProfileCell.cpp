/*
 * Shows one work either as a list row or, when isTrash is set, as a tile with its own buttons. All
 * subviews are created once and then shown, hidden and placed according to isTrash, isOther and
 * isDay, so those flags have to be set before setList, which reads them. setList fills in the work
 * and asks for a layout pass, and layoutSubviews then picks the row or the tile. In a row, more()
 * opens a band with the edit, privacy and delete buttons, and tap() closes it. Button presses go
 * on to the weakly held delegate together with the cell.
 */
#include <Profile/View/RZProfileCell.h>

#include <Main/Category/UIImage+Category.h>
#include <Main/Category/UIView+Category.h>
#include <Main/Category/UIView+GestureRecognizer.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/NSAttributedString.h>
#include <UIKit/NSStringDrawing.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <WebImage/UIImageViewWebCache.h>

#include <limits>

namespace {

constexpr const char* kFont = "FZLanTingHei-L-GBK";

// Scale against a screen 320 points wide: on a 375-point screen it is about 1.17, so a 90-point
// thumbnail becomes about 105.5.
CGFloat k() { return UIScreen::mainScreen()->bounds().size.width / 320; }
CGFloat screenWidth() { return UIScreen::mainScreen()->bounds().size.width; }
std::shared_ptr<UIColor> rgb(int r, int g, int b, CGFloat a = 1) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, a); }

std::shared_ptr<UIButton> imageButton(const char* image)
{
    auto b = UIButton::buttonWithType(UIButtonTypeCustom);
    b->setImage(UIImage::imageNamed(image), UIControlStateNormal);
    return b;
}

std::shared_ptr<UIButton> textButton(const char* title)
{
    auto b = UIButton::buttonWithType(UIButtonTypeCustom);
    b->setTitle(std::string(title), UIControlStateNormal);
    b->titleLabel()->setFont(UIFont::fontWithName(kFont, 14));
    b->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    b->setTitleColor(rgb(120, 120, 120), UIControlStateHighlighted);
    return b;
}

} // namespace

// setList and the layout methods use the subviews without a null check, so a cell has to be made
// here and not by its constructor alone.
std::shared_ptr<RZProfileCell> RZProfileCell::create(CGRect frame)
{
    auto cell = makeObject<RZProfileCell>(frame);
    cell->stupSubViews();
    return cell;
}

void RZProfileCell::stupSubViews()
{
    // The more button reaches 4 scaled points past the right edge of the cell; clipping cuts that
    // part off.
    setClipsToBounds(true);
    auto me = self<RZProfileCell>();
    auto content = contentView();

    imageView = UIImageView::create();
    content->addSubview(imageView);
    imageBackView = UIImageView::create();
    imageBackView->setAlpha(1);
    imageBackView->setImage(UIImageCategory::resizeImageWithName("hotwork_cell_back", 0, 1.0));
    content->addSubview(imageBackView);
    nameLabel = UILabel::create();
    nameLabel->setFont(UIFont::fontWithName(kFont, 15));
    nameLabel->setTextColor(rgb(25, 26, 27));
    nameLabel->setBackgroundColor(UIColor::clearColor());
    nameLabel->setNumberOfLines(2);
    content->addSubview(nameLabel);
    timeLabel1 = UILabel::create();
    timeLabel1->setFont(UIFont::fontWithName("FZYunDongHeiS-M-GB", 20));
    timeLabel1->setTextAlignment(NSTextAlignmentCenter);
    content->addSubview(timeLabel1);
    timeLabel2 = UILabel::create();
    timeLabel2->setFont(UIFont::fontWithName(kFont, 9));
    timeLabel2->setTextAlignment(NSTextAlignmentCenter);
    content->addSubview(timeLabel2);
    pointView = UIView::create();
    pointView->setBackgroundColor(rgb(200, 204, 206));
    content->addSubview(pointView);
    accessLabel1 = UILabel::create();
    accessLabel1->setFont(UIFont::fontWithName(kFont, 11));
    accessLabel1->setTextColor(rgb(96, 96, 96));
    content->addSubview(accessLabel1);
    accessLabel2 = UILabel::create();
    accessLabel2->setFont(UIFont::fontWithName(kFont, 11));
    accessLabel2->setTextColor(rgb(96, 96, 96));
    content->addSubview(accessLabel2);

    moreBtn = imageButton("mine_more_btn");
    moreBtn->addTarget(me, &RZProfileCell::more, UIControlEventTouchUpInside);
    content->addSubview(moreBtn);
    editBtn = imageButton("mine_edit_btn");
    editBtn->setHidden(true);
    editBtn->addTarget(me, &RZProfileCell::editWork, UIControlEventTouchUpInside);
    content->addSubview(editBtn);
    // This button covers nearly the whole tile. The two text buttons are added to the content view
    // after it, so they stay on top and still get their touches.
    neweditBtn = imageButton("edit_draft_btn");
    neweditBtn->setBackgroundColor(UIColor::colorWithWhite(0, 0.5));
    neweditBtn->setHidden(true);
    neweditBtn->addTarget(me, &RZProfileCell::editWork, UIControlEventTouchUpInside);
    content->addSubview(neweditBtn);
    deleteBtn = imageButton("mine_delete_btn");
    deleteBtn->setHidden(true);
    deleteBtn->addTarget(me, &RZProfileCell::deleteWork, UIControlEventTouchUpInside);
    content->addSubview(deleteBtn);
    privacyBtn = imageButton("mine_privacy_btn");
    privacyBtn->setHidden(true);
    privacyBtn->addTarget(me, &RZProfileCell::privacyWork, UIControlEventTouchUpInside);
    content->addSubview(privacyBtn);
    destoryBtn = textButton("彻底删除");
    destoryBtn->setHidden(true);
    // Shares deleteWork with deleteBtn: the delegate gets the same call from a row and from a tile
    // and has to tell them apart by the cell's state.
    destoryBtn->addTarget(me, &RZProfileCell::deleteWork, UIControlEventTouchUpInside);
    content->addSubview(destoryBtn);
    issueBtn = textButton("发布");
    issueBtn->setHidden(true);
    issueBtn->addTarget(me, &RZProfileCell::issueWork, UIControlEventTouchUpInside);
    content->addSubview(issueBtn);
    privacyImageView = UIImageView::create();
    privacyImageView->setContentMode(UIViewContentModeScaleAspectFit);
    content->addSubview(privacyImageView);

    // Looked up once: every setList shows one of these.
    m_placeholder = UIImage::imageNamed("work_pic.jpg");
    m_onlySelf = UIImage::imageNamed("only_self");
    m_onlyFriends = UIImage::imageNamed("only_friends");
}

// Made on first use, from the thumbnail's frame, so a row layout must have run before.
std::shared_ptr<UIView> RZProfileCell::shdowView()
{
    if (!m_shdowView) {
        const CGRect thumb = imageView->frame();
        const CGFloat x = CGRectGetMaxX(thumb) + 10;
        m_shdowView = UIView::create(CGRectMake(x, 15, screenWidth() - x, thumb.size.height));
        m_shdowView->setBackgroundColor(UIColor::colorWithWhite(1, 0.94));
        UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*m_shdowView, self<RZProfileCell>(), &RZProfileCell::tap, 1);
        // Directly below editBtn means above the labels but under the edit, privacy and delete
        // buttons, which would otherwise be covered and get no taps.
        contentView()->insertSubviewBelowSubview(m_shdowView, editBtn);
    }
    return m_shdowView;
}

// Only the more button follows at once; the visibility mark changes with the next setList.
void RZProfileCell::setIsOther(bool v)
{
    isOther = v;
    moreBtn->setHidden(v);
}

// Closes the row's band and its three buttons. The tile's buttons are left alone, because setList
// sets them from isTrash right after this call.
void RZProfileCell::closeOverlay()
{
    if (m_shdowView)
        m_shdowView->setHidden(true);
    editBtn->setHidden(true);
    privacyBtn->setHidden(true);
    deleteBtn->setHidden(true);
}

// A null entry is allowed: it shows the placeholder picture and empty texts, and counts as
// visibility 0, which has no mark.
void RZProfileCell::setList(const std::shared_ptr<RZWorkList>& entry)
{
    list = entry;
    UIImageViewWebCache::setImageWithURL(imageView, entry ? entry->Thumbnail : std::nullopt, m_placeholder);
    nameLabel->setText(entry ? entry->Title : std::nullopt);

    // The visibility mark: only the owner sees it, and only on a published work.
    const int64_t visibility = entry ? entry->Public : 0;
    // Hidden first, so that a reused cell does not keep the mark of its former work. Code 2 shows
    // one picture, 3 and 4 share the other, and other codes show none.
    privacyImageView->setHidden(true);
    if (!isOther && !isTrash && visibility == 2) {
        privacyImageView->setImage(m_onlySelf);
        privacyImageView->setHidden(false);
    } else if (!isOther && !isTrash && (visibility == 3 || visibility == 4)) {
        privacyImageView->setImage(m_onlyFriends);
        privacyImageView->setHidden(false);
    }

    // A reused cell may still have the band open from the work it showed before.
    closeOverlay();
    destoryBtn->setHidden(!isTrash);
    issueBtn->setHidden(!isTrash);
    neweditBtn->setHidden(!isTrash);
    moreBtn->setHidden(isTrash || isOther);
    // The list type is spelled out because labels and a plain view are mixed, which leaves no
    // common type to deduce.
    for (const auto& v : std::initializer_list<std::shared_ptr<UIView>> { nameLabel, timeLabel1, timeLabel2, accessLabel1, accessLabel2, pointView })
        v->setHidden(isTrash);

    const std::string day = entry ? entry->day() : std::string();
    timeLabel1->setText(day);
    timeLabel2->setText(entry ? entry->month() : std::string());
    // Two flags are at work here: the entry's isDay picks the font size, the cell's own isDay
    // decides whether the date is seen.
    timeLabel1->setFont(UIFont::fontWithName("FZYunDongHeiS-M-GB", entry && entry->isDay ? 18 : 20));
    // Alpha carries isDay while hidden carries isTrash, so neither setting overwrites the other.
    timeLabel1->setAlpha(isDay ? 1 : 0);
    timeLabel2->setAlpha(isDay ? 1 : 0);
    accessLabel1->setText(entry && entry->Total ? entry->Total->vandsText() : std::string());
    accessLabel2->setText(entry && entry->Total ? entry->Total->gandlText() : std::string());

    // Has to run before the title's frame is set, since that starts 10 points right of the
    // thumbnail placed here. The labels below the title still use its old height in this pass; the
    // pass requested by setNeedsLayout corrects them, and for a tile it replaces the row layout.
    layoutRow();
    const CGFloat s = k();
    nameLabel->setFrame(CGRectMake(CGRectGetMaxX(imageView->frame()) + 10, 23, s * 160, titleHeight(entry && entry->Title ? *entry->Title : std::string(), s * 160)));
    setNeedsLayout();
}

// Keeps the last result and measures again only when the title or the width differs. The font is
// not part of the comparison, so it must stay the same as the one given to nameLabel, or the
// height will not fit the text.
CGFloat RZProfileCell::titleHeight(const std::string& title, CGFloat width)
{
    // A reused cell mostly shows the title it showed before (every appearance reloads the grid).
    if (m_measuredTitle != title || m_measuredWidth != width) {
        m_measuredTitle = title;
        m_measuredWidth = width;
        m_measuredHeight = NSStringDrawing::boundingRectWithSize(title, CGSizeMake(width, std::numeric_limits<CGFloat>::max()),
            NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingUsesFontLeading | NSStringDrawingTruncatesLastVisibleLine,
            NSAttributes { { NSFontAttributeName, UIFont::fontWithName(kFont, 15) } })
                               .size.height;
    }
    return m_measuredHeight;
}

void RZProfileCell::layoutSubviews()
{
    UICollectionViewCell::layoutSubviews();
    if (isTrash)
        layoutTile();
    else
        layoutRow();
}

// Places the row from left to right, each frame built on earlier ones: thumbnail, title, counts,
// dot, buttons. The order matters, because a step moved up would read a frame from the previous
// pass.
void RZProfileCell::layoutRow()
{
    const CGFloat s = k();
    auto content = contentView();
    content->setBackgroundColor(rgb(248, 247, 250));
    imageBackView->setHidden(true);
    imageView->setFrame(CGRectMake(52.5, 15, s * 90, s * 90));
    const CGRect thumb = imageView->frame();
    const CGFloat thumbRight = CGRectGetMaxX(thumb), thumbBottom = CGRectGetMaxY(thumb);
    // Only x is set; the title's y, width and height come from setList.
    UIViewCategory::setX(*nameLabel, thumbRight + 10);
    timeLabel1->setFrame(CGRectMake(0, 20, 52.5, 20));
    timeLabel2->setFrame(CGRectMake(0, CGRectGetMaxY(timeLabel1->frame()) + 6, 52.5, 9));
    privacyImageView->setFrame(CGRectMake(thumb.origin.x, thumb.origin.y + 3, 25, 19));
    const CGRect title = nameLabel->frame();
    accessLabel1->setFrame(CGRectMake(title.origin.x, CGRectGetMaxY(title) + 10, s * 175, 11));
    // The y is carried over for now; the dot is centred on accessLabel2 once that label has its
    // place, and that label needs the dot's right edge first.
    pointView->setFrame(CGRectMake(title.origin.x + 2.5, pointView->frame().origin.y, 6, 6));
    pointView->layer()->setCornerRadius(3);
    pointView->setClipsToBounds(true);
    const bool shortScreen = UIScreen::mainScreen()->bounds().size.height == 480;
    // With scale 1 the thumbnail ends at 105, so this label starts at 70, or at 90 on a screen 480
    // points high.
    accessLabel2->setFrame(CGRectMake(CGRectGetMaxX(pointView->frame()) + 5, thumbBottom - (shortScreen ? 15 : 35), s * 175, 11));
    UIViewCategory::setCenterY(*pointView, UIViewCategory::centerY(*accessLabel2));
    const CGSize cell = bounds().size;
    moreBtn->setFrame(CGRectMake(cell.width - s * 51, cell.height - s * 52, s * 55, s * 55));
    // Replaces the y given in the line before, so of that frame only x and size remain.
    UIViewCategory::setCenterY(*moreBtn, UIViewCategory::centerY(*pointView));
    const CGFloat side = s * 37;
    const CGFloat band = screenWidth() - (thumbRight + 10);
    // Three buttons leave four equal gaps. At width 320 the band is 320 - 152.5 = 167.5 and the
    // gap (167.5 - 111) / 4 = 14.125, so edit starts at 166.625, privacy at 217.75 and delete at
    // 268.875, which ends at 305.875, one gap before the edge.
    const CGFloat gap = (band - 3 * side) / 4;
    editBtn->setFrame(CGRectMake(title.origin.x + gap, 33, side, side));
    privacyBtn->setFrame(CGRectMake(CGRectGetMaxX(editBtn->frame()) + gap, 33, side, side));
    deleteBtn->setFrame(CGRectMake(CGRectGetMaxX(privacyBtn->frame()) + gap, 33, side, side));
}

// The picture fills the tile, with a 60-point strip of imageBackView along its bottom. The two
// text buttons split the lowest 35 scaled points in halves: a tile 150 wide gives each 75.
void RZProfileCell::layoutTile()
{
    const CGFloat s = k();
    auto content = contentView();
    content->setBackgroundColor(UIColor::whiteColor());
    imageBackView->setHidden(false);
    const CGRect b = content->bounds();
    imageView->setFrame(b);
    imageBackView->setFrame(CGRectMake(0, CGRectGetMaxY(imageView->frame()) - 60, b.size.width, 60));
    neweditBtn->setFrame(CGRectMake(0, -5, b.size.width, b.size.height));
    destoryBtn->setFrame(CGRectMake(0, b.size.height - s * 35, b.size.width / 2, s * 35));
    issueBtn->setFrame(CGRectMake(b.size.width / 2, b.size.height - s * 35, b.size.width / 2, s * 35));
}

void RZProfileCell::more()
{
    const CGRect thumb = imageView->frame();
    const CGFloat x = CGRectGetMaxX(thumb) + 10;
    auto band = shdowView();
    // Set on each opening, since the band keeps its first frame otherwise; here it is also 4
    // points taller than when made.
    band->setFrame(CGRectMake(x, 15, screenWidth() - x, thumb.size.height + 4));
    band->setHidden(false);
    deleteBtn->setHidden(false);
    editBtn->setHidden(isTrash);
    deleteBtn->setHidden(isTrash);
    privacyBtn->setHidden(isTrash);
    destoryBtn->setHidden(!isTrash);
    issueBtn->setHidden(!isTrash);
}

// Hides the tile's text buttons as well as the row's; setList or more() decides again which of
// them show.
void RZProfileCell::tap(UIGestureRecognizer&)
{
    // Uses the member and not shdowView(), which would create the band just to hide it.
    if (m_shdowView)
        m_shdowView->setHidden(true);
    for (const auto& b : { editBtn, deleteBtn, destoryBtn, issueBtn, privacyBtn })
        b->setHidden(true);
}

// Called by the row's edit button and the tile's large one. The delegate is locked for the length
// of the call; if it is gone, the press does nothing, and the same holds for the three methods
// below.
void RZProfileCell::editWork()
{
    if (auto d = delegate.lock())
        d->editProfileWorkWithProfileCell(self<RZProfileCell>());
}

void RZProfileCell::privacyWork()
{
    if (auto d = delegate.lock())
        d->privacyProfileWorkWithProfileCell(self<RZProfileCell>());
}

void RZProfileCell::deleteWork()
{
    if (auto d = delegate.lock())
        d->deleteProfileWorkWithProfileCell(self<RZProfileCell>());
}

void RZProfileCell::issueWork()
{
    if (auto d = delegate.lock())
        d->issueProfileWorkWithProfileCell(self<RZProfileCell>());
}
