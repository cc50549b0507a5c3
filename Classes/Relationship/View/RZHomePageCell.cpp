/*
 * Builds and fills the two kinds of feed row and passes their taps on to a weakly held delegate. A
 * row is made once by create(), which builds fixed views, and then refilled through setWork() for
 * each item it shows. Filling runs top to bottom, because the title's height decides where the
 * counters line goes and later views take their position from that line. The item itself carries
 * the like state, so goodWork() marks the item and showLikeState() derives button and spinner from
 * it, also after the row was reused. Heights come from RZFollowWorkMeasure, so views and drawn
 * lines follow the same numbers.
 */
#include <Relationship/View/RZHomePageCell.h>

#include <Main/Category/UIView+GestureRecognizer.h>
#include <Relationship/View/RZFollowWorkMeasure.h>
#include <Relationship/View/RZGoodBtn.h>
#include <UIKit/NSAttributedString.h>
#include <UIKit/UIActivityIndicatorView.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <WebImage/UIImageViewWebCache.h>

#include <algorithm>
#include <cmath>

namespace {

double W() { return UIScreen::mainScreen()->bounds().size.width; }
// Scale against a 320-point wide screen: 1 at 320, about 1.17 at 375, where a 90-point cover
// becomes about 105 points. Sizes multiplied by it grow with the screen, while plain numbers such
// as the 10-point margins stay fixed.
double S() { return W() / 320; }

std::shared_ptr<UIColor> rgb(double r, double g, double b, double a = 1) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, a); }
std::shared_ptr<UIColor> greyText() { return rgb(142, 145, 147); }
std::shared_ptr<UIColor> darkText() { return rgb(25, 26, 27); }
std::shared_ptr<UIColor> placeholderGrey() { return rgb(200, 204, 206); }
std::shared_ptr<UIColor> accent(double a = 1) { return rgb(254, 36, 84, a); }

std::shared_ptr<UIFont> lanTing(double size)
{
    // The lookup by name gives null when the font is not available, so the system font of the same
    // size steps in and callers always have a font to set.
    auto f = UIFont::fontWithName("FZLanTingHei-L-GBK", size);
    return f ? f : UIFont::systemFontOfSize(size);
}

std::shared_ptr<UILabel> label(CGRect frame, double size, const std::shared_ptr<UIColor>& color)
{
    auto l = UILabel::create(frame);
    l->setFont(lanTing(size));
    l->setTextColor(color);
    return l;
}

double maxY(const std::shared_ptr<UIView>& v) { return CGRectGetMaxY(v->frame()); }
double maxX(const std::shared_ptr<UIView>& v) { return CGRectGetMaxX(v->frame()); }

void setY(const std::shared_ptr<UIView>& v, double y)
{
    CGRect f = v->frame();
    f.origin.y = y;
    v->setFrame(f);
}
void setHeight(const std::shared_ptr<UIView>& v, double h)
{
    CGRect f = v->frame();
    f.size.height = h;
    v->setFrame(f);
}
void setCenterY(const std::shared_ptr<UIView>& v, double y) { v->setCenter(CGPointMake(v->center().x, y)); }

// Half the height as radius gives a circle only for a square view, 20 for a 40-point avatar. The
// radius is computed once, so the frame must have its final size before the call. Masking also
// clips subviews, which keeps the count label inside its circle.
void makeRound(const std::shared_ptr<UIView>& v)
{
    v->layer()->setCornerRadius(v->frame().size.height / 2);
    v->layer()->setMasksToBounds(true);
}

// A picture the fill loads (cleared at once, shown when it arrives) or, without an address, clears.
void load(const std::shared_ptr<UIImageView>& view, const std::optional<std::string>& url)
{
    if (url && !url->empty())
        UIImageViewWebCache::setImageWithURL(view, url);
    else {
        // A download begun for the row's former item may still be under way. Cancelling it before
        // clearing keeps its late picture from appearing under the new item.
        UIImageViewWebCache::cancelCurrentImageLoad(view);
        view->setImage(nullptr);
    }
}

} // namespace

// --- both rows ---

std::shared_ptr<UIActivityIndicatorView> RZHomePageRow::ac()
{
    if (!m_ac) {
        m_ac = UIActivityIndicatorView::create(UIActivityIndicatorViewStyleGray);
        m_ac->setFrame(CGRectMake(0, 0, 40, 40));
        // The centre is only a starting value: the like button moves with each fill, so both
        // callers centre the spinner again before showing it.
        m_ac->setCenter(likeButton()->center());
        contentView()->addSubview(m_ac);
    }
    return m_ac;
}

// Derives button and spinner entirely from m_work, so it can be called again at any time. A
// missing item or missing totals count as not liked. Once liked, the button stays visible but
// takes no taps, so a like cannot be withdrawn from here. Call it after the button has its
// position, because the spinner copies the button's centre.
void RZHomePageRow::showLikeState()
{
    auto button = likeButton();
    const bool liked = m_work && m_work->Total && m_work->Total->IsLike;
    button->setSelected(liked);
    button->setUserInteractionEnabled(!liked);
    if (m_work && m_work->gooding) {
        ac()->setCenter(button->center());
        ac()->startAnimating();
        ac()->setHidden(false);
        button->setHidden(true);
    } else {
        // Tests m_ac instead of calling ac(), which would create a spinner for a row that never
        // needed one.
        if (m_ac) {
            m_ac->stopAnimating();
            m_ac->setHidden(true);
        }
        button->setHidden(false);
    }
}

void RZHomePageRow::goodWork()
{
    if (!m_work)
        return;
    // The flag sits on the item, not the row, so a row filled with this item while the like runs
    // shows the spinner again. Nothing in the row resets it; the button returns when
    // showLikeState() runs with the flag cleared.
    m_work->gooding = true;
    ac()->setCenter(likeButton()->center());
    ac()->setHidden(false);
    ac()->startAnimating();
    likeButton()->setHidden(true);
    // The delegate is told last, so it finds the item already marked and the spinner in place, and
    // a refill it triggers is not overwritten by the lines above.
    tellLike();
}

// --- Small row ---

std::shared_ptr<RZHomePageSMCell> RZHomePageSMCell::create(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier)
{
    auto cell = makeObject<RZHomePageSMCell>(style, reuseIdentifier);
    // build() asks the cell for a shared pointer to itself, so it has to wait until makeObject has
    // returned the finished object and cannot run in the constructor.
    cell->setup();
    cell->build();
    return cell;
}

std::shared_ptr<UIButton> RZHomePageSMCell::likeButton() const { return goodBtn; }

void RZHomePageSMCell::build()
{
    const double s = S();
    auto content = contentView();
    thumbImageView = UIImageView::create(CGRectMake(10, 10, 90 * s, 90 * s));
    thumbImageView->setClipsToBounds(true);
    nameLabel = label(CGRectMake(maxX(thumbImageView) + 10, thumbImageView->frame().origin.x + 8, 140 * s, 12 * s), 12, greyText());
    titleLabel = label(CGRectMake(nameLabel->frame().origin.x, maxY(nameLabel) + 6, 150 * s, 13), 15, darkText());
    titleLabel->setNumberOfLines(2);
    // Leaves room for the dot: it starts 10 points right of the cover and is 6 wide, and 6 more
    // points of gap make 22.
    const double ax = maxX(thumbImageView) + 22;
    accessLabel = UILabel::create(CGRectMake(ax, 0, W() - ax, 11));

    // Width 0 is provisional, since setting the title sizes the button. The height is final here
    // and the corner radius below is taken from it.
    goodBtn = RZGoodBtn::initWithFrame(CGRectMake(0, 12, 0, 22 * s));
    goodBtn->setTitleColor(greyText(), UIControlStateNormal);
    goodBtn->setTitleColor(accent(), UIControlStateSelected);
    goodBtn->setImage(UIImage::imageNamed("likes_btn_nor"), UIControlStateNormal);
    goodBtn->setImage(UIImage::imageNamed("likes_btn_high"), UIControlStateSelected);
    goodBtn->layer()->setBorderWidth(1);
    goodBtn->layer()->setBorderColor(rgb(142, 145, 147, 0.2)->CGColor());
    goodBtn->layer()->setCornerRadius(goodBtn->frame().size.height / 2);
    goodBtn->titleLabel()->setFont(lanTing(11));
    // The cell owns the button and the button owns this action, so a strong pointer in the capture
    // would form a cycle and the cell would never be freed.
    std::weak_ptr<RZHomePageSMCell> weak = self<RZHomePageSMCell>();
    goodBtn->addAction([weak](UIControl&) {
        if (auto me = weak.lock())
            me->goodWork();
    }, UIControlEventTouchUpInside);

    pointView = UIView::create(CGRectMake(nameLabel->frame().origin.x, 0, 6, 6));
    pointView->setBackgroundColor(placeholderGrey());
    pointView->layer()->setCornerRadius(3);

    for (auto v : std::initializer_list<std::shared_ptr<UIView>> { thumbImageView, nameLabel, titleLabel, accessLabel, goodBtn, pointView })
        content->addSubview(v);
}

// Fills the row from top to bottom. A null item is stored but leaves the views as they were; a
// like tap then does nothing, because goodWork() needs an item.
void RZHomePageSMCell::setWork(const std::shared_ptr<RZFollowWork>& work)
{
    m_work = work;
    if (!work)
        return;
    load(thumbImageView, work->ThumbnailUrl);
    nameLabel->setText(work->User ? work->User->Nickname : std::nullopt);
    titleLabel->setText(work->Title);
    // The title's height must be set first: the counters line sits 15 points below its bottom edge
    // and the dot is centred on that line.
    setHeight(titleLabel, RZFollowWorkMeasure::titleHeight(*work));
    setY(accessLabel, maxY(titleLabel) + 15);
    setCenterY(pointView, accessLabel->center().y);
    accessLabel->setAttributedText(RZFollowWorkMeasure::accessText(*work));
    const int64_t likesCount = work->Total ? work->Total->Like : 0;
    // A count of 0 passes no title, so the button shows its icon without a number.
    goodBtn->setTitle(likesCount != 0 ? std::optional<std::string>(std::to_string(likesCount)) : std::nullopt, UIControlStateNormal);
    CGRect f = goodBtn->frame();
    // The right edge is fixed and the width depends on the title just set, so x comes afterwards:
    // at 320 points, a text 20 wide gives a 53-point button at x = 257.
    f.origin.x = W() - f.size.width - 10;
    goodBtn->setFrame(f);
    showLikeState();
}

void RZHomePageSMCell::tellLike()
{
    if (auto d = delegate.lock())
        d->homePageSMCell(self<RZHomePageSMCell>(), m_work);
}

// --- Large row ---

std::shared_ptr<RZHomePageCMCell> RZHomePageCMCell::create(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier)
{
    auto cell = makeObject<RZHomePageCMCell>(style, reuseIdentifier);
    cell->setup();
    cell->build();
    return cell;
}

void RZHomePageCMCell::build()
{
    // Three columns of width u with 10-point margins and two 4.5-point gaps. At 320 points u is
    // 97: the big picture is 198.5 square and ends at 208.5, the small ones start at x = 213 and
    // end at 310. The lower small picture spans 111.5 to 208.5, level with the big one's bottom.
    const double w = W(), s = S(), u = (w - 20 - 9) / 3;
    auto content = contentView();
    auto me = self<RZHomePageCMCell>();
    imaView1 = UIImageView::create(CGRectMake(10, 10, 2 * u + 4.5, 2 * u + 4.5));
    imaView2 = UIImageView::create(CGRectMake(2 * u + 19, 10, u, u));
    imaView3 = UIImageView::create(CGRectMake(2 * u + 19, u + 14.5, u, u));
    for (auto& v : { imaView1, imaView2, imaView3 }) {
        v->setBackgroundColor(placeholderGrey());
        v->setClipsToBounds(true);
        content->addSubview(v);
    }
    iconView = UIImageView::create(CGRectMake(10, maxY(imaView1) + 11, 40 * s, 40 * s));
    makeRound(iconView);
    iconView->setBackgroundColor(placeholderGrey());
    // Image views and labels ignore touches by default, so each one with a tap recognizer needs
    // this switched on.
    iconView->setUserInteractionEnabled(true);
    UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*iconView, me, &RZHomePageCMCell::watchUser, 1);

    nameLabel = label(CGRectMake(maxX(iconView) + 10, maxY(imaView1) + 15, 140 * s, 12 * s), 12, greyText());
    titleLabel = label(CGRectMake(nameLabel->frame().origin.x, maxY(nameLabel) + 10, 250 * s, 13), 15, darkText());
    titleLabel->setNumberOfLines(2);
    pointView = UIView::create(CGRectMake(nameLabel->frame().origin.x, 0, 6, 6));
    pointView->setBackgroundColor(placeholderGrey());
    makeRound(pointView);
    const double ax = maxX(pointView) + 6;
    accessLabel = UILabel::create(CGRectMake(ax, 0, w - ax, 11));

    goodImageView = UIImageView::create(CGRectMake(w - 24 * s - 10, 0, 24 * s, 24 * s));
    makeRound(goodImageView);
    goodImageView->setUserInteractionEnabled(true);
    UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*goodImageView, me, &RZHomePageCMCell::watchGoods, 1);
    // The count covers the whole circle in a slightly transparent colour, so the last liker's
    // picture shows through. The label takes no touches itself, and taps reach the image view
    // below.
    googCountLabel = UILabel::create(goodImageView->bounds());
    googCountLabel->setBackgroundColor(accent(0.86));
    googCountLabel->setTextColor(UIColor::whiteColor());
    googCountLabel->setTextAlignment(NSTextAlignmentCenter);
    googCountLabel->setFont(lanTing(11));
    goodImageView->addSubview(googCountLabel);

    const double dx = pointView->frame().origin.x;
    commentBtn = label(CGRectMake(dx, 0, w - dx, 11), 11, greyText());
    commentBtn->setUserInteractionEnabled(true);
    UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*commentBtn, me, &RZHomePageCMCell::clickComment, 1);

    goodBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    goodBtn->setFrame(CGRectMake(0, 0, 33, 27));
    goodBtn->setImage(UIImage::imageNamed("likes_b_btn_nor"), UIControlStateNormal);
    goodBtn->setImage(UIImage::imageNamed("likes_b_btn_high"), UIControlStateSelected);
    std::weak_ptr<RZHomePageCMCell> weak = me;
    goodBtn->addAction([weak](UIControl&) {
        if (auto cell = weak.lock())
            cell->goodWork();
    }, UIControlEventTouchUpInside);
    // Only x is settled here, in line with the circle's centre; setWork() supplies the vertical
    // position.
    goodBtn->setCenter(CGPointMake(goodImageView->center().x, goodBtn->center().y));

    for (auto v : std::initializer_list<std::shared_ptr<UIView>> { iconView, nameLabel, titleLabel, pointView, accessLabel, goodImageView, commentBtn, goodBtn })
        content->addSubview(v);
}

// Fills the large row. The order matters: the dot follows the counters line, setLikes() reads that
// line's bottom edge, and setComments() and the like button read the dot's position. A null item
// is stored and the views stay unchanged; the tap handlers then find no item and tell the delegate
// nothing.
void RZHomePageCMCell::setWork(const std::shared_ptr<RZFollowWork>& work)
{
    m_work = work;
    if (!work)
        return;
    load(iconView, work->User ? work->User->HeadPhoto : std::nullopt);
    nameLabel->setText(work->User ? work->User->Nickname : std::nullopt);
    titleLabel->setText(work->Title);
    setHeight(titleLabel, RZFollowWorkMeasure::titleHeight(*work));
    setY(accessLabel, maxY(titleLabel) + 15);
    setCenterY(pointView, accessLabel->center().y);
    accessLabel->setAttributedText(RZFollowWorkMeasure::accessText(*work));
    googCountLabel->setText(std::to_string(work->Total ? work->Total->Like : 0));
    setLikes(work->Likes);
    setY(commentBtn, RZFollowWorkMeasure::rowHeight(*work) - 26);
    setCenterY(goodBtn, pointView->center().y);
    setComments(work->Comments);
    showLikeState();
    // Picture 1 the first entry, 2 the second, 3 the last; a picture without an entry is cleared.
    const auto thumbs = work->thumArray();
    // With exactly two entries pictures 2 and 3 both show the second; with five, picture 3 shows
    // the fifth.
    load(imaView1, thumbs.size() > 0 ? std::optional<std::string>(thumbs[0]) : std::nullopt);
    load(imaView2, thumbs.size() > 1 ? std::optional<std::string>(thumbs[1]) : std::nullopt);
    load(imaView3, thumbs.size() > 1 ? std::optional<std::string>(thumbs.back()) : std::nullopt);
    // The separator is drawn at the item's row height, so a reused row has to be drawn again.
    setNeedsDisplay();
}

// Rebuilds the avatar strip below the counters line, whose position must already be set. Avatar
// views are made anew each time, while the circle at the right is permanent and only moved and
// reloaded.
void RZHomePageCMCell::setLikes(const std::vector<std::shared_ptr<RZFans>>& list)
{
    likes = list;
    for (auto& v : icons)
        v->removeFromSuperview();
    icons.clear();
    const double s = S();
    const double x0 = pointView->frame().origin.x;
    const double y = maxY(accessLabel) + 15;
    setY(goodImageView, y);
    if (list.empty()) {
        load(goodImageView, std::nullopt);
        return;
    }
    // Each avatar takes 32 s, picture plus gap, and the strip must end before the circle. At 320
    // points x0 is 60, so (320 - 60 - 10 - 24) / 32 = 7.06 and 7 fit: the seventh ends at 276, the
    // circle starts at 286. The clamp to 0 keeps a negative result from becoming a huge size_t.
    const size_t fit = size_t(std::max(0.0, std::floor((W() - x0 - 10 - 24 * s) / (32 * s))));
    const size_t n = std::min(list.size(), fit);
    auto me = self<RZHomePageCMCell>();
    for (size_t i = 0; i < n; ++i) {
        auto v = UIImageView::create(CGRectMake(x0 + double(i) * 32 * s, y, 24 * s, 24 * s));
        makeRound(v);
        v->layer()->setBorderWidth(0.5);
        v->layer()->setBorderColor(rgb(219, 218, 223)->CGColor());
        v->setTag(long(i));
        v->setUserInteractionEnabled(true);
        std::weak_ptr<RZHomePageCMCell> weak = me;
        // The tag is the index in the liker list. An entry without a user still gets an empty
        // avatar, so positions and tags stay in step with the list.
        const long tag = long(i);
        UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*v, [weak, tag](UIGestureRecognizer&) {
            if (auto cell = weak.lock())
                cell->click(tag);
        }, 1);
        const auto& fans = list[i];
        load(v, fans && fans->User ? fans->User->HeadPhoto : std::nullopt);
        contentView()->addSubview(v);
        icons.push_back(v);
    }
    const auto& last = list.back();
    load(goodImageView, last && last->User ? last->User->HeadPhoto : std::nullopt);
}

// Rebuilds the comment lines below the likers. The link's number comes from the item's totals, not
// from the length of this list, and the link is hidden when the list is empty.
void RZHomePageCMCell::setComments(const std::vector<std::shared_ptr<RZComment>>& list)
{
    comments = list;
    commentBtn->setHidden(list.empty());
    commentBtn->setText("查看全部" + std::to_string(m_work && m_work->Total ? m_work->Total->Text : 0) + "条评论");
    for (auto& l : labels)
        l->removeFromSuperview();
    labels.clear();
    const double x = pointView->frame().origin.x, y0 = maxY(pointView) + 59, s = S();
    double offset = 0;
    auto me = self<RZHomePageCMCell>();
    for (size_t i = 0; i < list.size(); ++i) {
        // A null entry takes no vertical space, since offset grows only for lines actually added.
        if (!list[i])
            continue;
        auto& c = *list[i];
        const double h = RZFollowWorkMeasure::commentHeight(c);
        auto l = UILabel::create(CGRectMake(x, y0 + offset, 250 * s, h + 5));
        l->setNumberOfLines(2);
        l->setFont(lanTing(11));
        l->setAttributedText(RZFollowWorkMeasure::commentText(c));
        l->setTag(long(i));
        l->setUserInteractionEnabled(true);
        UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*l, me, &RZHomePageCMCell::clickComment, 1);
        contentView()->addSubview(l);
        labels.push_back(l);
        // The label is h + 5 tall, so advancing by h + 9 leaves 4 points between lines: with h =
        // 14 the next one starts 23 points lower.
        offset += h + 9;
    }
}

void RZHomePageCMCell::watchUser()
{
    auto d = delegate.lock();
    if (d && m_work && m_work->User)
        d->homePageCMCellWatchUserWith(self<RZHomePageCMCell>(), m_work->User);
}

// Looks the liker up in the current item by avatar index. The bounds check covers an item whose
// list is shorter than the strip on screen, and entries without a user are ignored.
void RZHomePageCMCell::click(long tag)
{
    auto d = delegate.lock();
    if (!d || !m_work || tag < 0 || size_t(tag) >= m_work->Likes.size())
        return;
    const auto& fans = m_work->Likes[size_t(tag)];
    if (fans && fans->User)
        d->homePageCMCellWatchUserWith(self<RZHomePageCMCell>(), fans->User);
}

void RZHomePageCMCell::watchGoods()
{
    if (auto d = delegate.lock())
        if (m_work)
            d->homePageCMCellWatchGoodersWith(self<RZHomePageCMCell>(), m_work);
}

void RZHomePageCMCell::clickComment()
{
    if (auto d = delegate.lock())
        if (m_work)
            d->homePageCMCellCommentWorkWith(self<RZHomePageCMCell>(), m_work);
}

void RZHomePageCMCell::tellLike()
{
    if (auto d = delegate.lock())
        d->homePageCMCell(self<RZHomePageCMCell>(), m_work);
}

// Draws the separator at the bottom, inset by 10 points on both sides, and a white line along the
// top edge. That line is centred on y = 0, so half of its 1-point width falls inside the row.
void RZHomePageCMCell::drawRect(CGRect)
{
    auto c = UIGraphicsGetCurrentContext();
    if (!c || !m_work)
        return;
    const double w = W(), h = RZFollowWorkMeasure::rowHeight(*m_work);
    CGContextSetLineCap(c, kCGLineCapButt);
    CGContextSetLineWidth(c, 0.2);
    CGContextSetStrokeColorWithColor(c, rgb(171, 171, 171)->CGColor());
    CGContextMoveToPoint(c, 10, h - 0.5);
    CGContextAddLineToPoint(c, w - 10, h - 0.5);
    CGContextStrokePath(c);
    CGContextSetLineWidth(c, 1);
    CGContextSetStrokeColorWithColor(c, UIColor::whiteColor()->CGColor());
    CGContextMoveToPoint(c, 0, 0);
    CGContextAddLineToPoint(c, w, 0);
    CGContextStrokePath(c);
}
