/*
 * Fills one row with a person and carries that person's follow button from tap to answer. build
 * makes the views once; setFamous can then be called again for a reused row, so it sets avatar,
 * texts, tiles and button anew each time. followPerson sends the request; a successful answer goes
 * to the shared model object first, and to the row only if it still shows that person. The set of
 * requests on their way is common to all rows and has no lock, so taps and answers must arrive on
 * the same thread.
 */
#include <HotWork/View/RZHotworkFamousCell.h>

#include <Foundation/Log.h>
#include <Main/Category/UIView+GestureRecognizer.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <QuartzCore/CALayer.h>
#include <Relationship/Model/RZFollowRelation.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <WebImage/UIImageViewWebCache.h>

#include <set>

namespace {

std::shared_ptr<UIColor> rgb(double r, double g, double b, double a = 1) { return UIColor::colorWithRed(r / 255, g / 255, b / 255, a); }
CGFloat screenWidth() { return UIScreen::mainScreen()->bounds().size.width; }

// The people whose follow or unfollow request is on its way: one request per person at a time.
std::set<const RZHotworkFamous*>& following()
{
    // Keys are addresses of model objects. The answer callbacks hold the object itself, so an
    // address in the set cannot be freed and reused for another person before it is erased.
    static std::set<const RZHotworkFamous*> people;
    return people;
}

} // namespace

std::shared_ptr<RZHotworkFamousCell> RZHotworkFamousCell::create(CGRect frame)
{
    auto cell = makeObject<RZHotworkFamousCell>(frame);
    // build asks self for a shared pointer to the cell, so it runs once makeObject has made the
    // owning one, not in the constructor.
    cell->build();
    return cell;
}

void RZHotworkFamousCell::build()
{
    auto me = self<RZHotworkFamousCell>();
    const CGFloat W = screenWidth(), s = W / 320;
    iconImageView = UIImageView::create();
    iconImageView->setBackgroundColor(UIColor::clearColor());
    // Image views ignore touches by default; without this the tap below would not reach watchUser.
    iconImageView->setUserInteractionEnabled(true);
    UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*iconImageView, me, &RZHotworkFamousCell::watchUser, 1);
    contentView()->addSubview(iconImageView);

    nameLabel = UILabel::create();
    nameLabel->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 12));
    nameLabel->setTextColor(rgb(25, 26, 27));
    nameLabel->setBackgroundColor(UIColor::clearColor());
    contentView()->addSubview(nameLabel);

    descriptionLabel = UILabel::create();
    descriptionLabel->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 12));
    descriptionLabel->setTextColor(rgb(142, 145, 147));
    descriptionLabel->setBackgroundColor(UIColor::clearColor());
    contentView()->addSubview(descriptionLabel);

    followBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    followBtn->setTitle(std::string("关注"), UIControlStateNormal);
    followBtn->titleLabel()->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 13));
    followBtn->layer()->setBorderWidth(1);
    followBtn->layer()->setBorderColor(rgb(219, 218, 223)->CGColor());
    followBtn->setTitleColor(UIColor::colorWithRed(171.0 / 65025, 171.0 / 65025, 171.0 / 65025, 0.1), UIControlStateHighlighted);
    followBtn->addTarget(me, &RZHotworkFamousCell::followPerson, UIControlEventTouchUpInside);
    contentView()->addSubview(followBtn);

    // The 32 is a left margin of 10, three gaps of 3 and 13 left over at the right. At W = 320, d
    // is 72: the tiles start at x 10, 85, 160 and 235, and the last ends at 307. Their bottom edge
    // is held at 125 s. layoutSubviews does not place them again.
    const CGFloat d = (W - 32) / 4;
    for (int i = 0; i < 4; ++i) {
        auto thumb = UIImageView::create(CGRectMake(i * (d + 3) + 10, 125 * s - d, d, d));
        thumb->setTag(i);
        thumb->setUserInteractionEnabled(true);
        thumb->setBackgroundColor(rgb(210, 210, 210));
        thumb->setClipsToBounds(true);
        thumb->setContentMode(UIViewContentModeScaleAspectFill);
        // The closure lives with a view the cell owns; a strong pointer in it would close a cycle
        // and keep the cell alive.
        std::weak_ptr<RZHotworkFamousCell> weak = me;
        UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*thumb, [weak, i](UIGestureRecognizer&) {
            if (auto cell = weak.lock())
                cell->click(i);
        }, 1);
        // setWorks uncovers a tile only when there is a work for it. A hidden view gets no taps,
        // so a tap yields an index that exists in m_works.
        thumb->setHidden(true);
        contentView()->addSubview(thumb);
        m_imageViews.push_back(thumb);
    }
}

void RZHotworkFamousCell::setFamous(const std::shared_ptr<RZHotworkFamous>& famous)
{
    // Stored first because isFollowing below looks it up. A null person, or one without a User,
    // empties the texts and the avatar, and the follow code falls back to 0.
    m_famous = famous;
    auto user = famous ? famous->User : nullptr;
    UIImageViewWebCache::setImageWithURL(iconImageView, user ? user->HeadPhoto : std::nullopt, nullptr, ImageLoadOptions {});
    nameLabel->setText(user ? user->Nickname : std::nullopt);
    descriptionLabel->setText(user ? user->Introduction : std::nullopt);
    setWorks(famous ? famous->Works : std::vector<std::shared_ptr<RZWorkList>> {});
    setIsFollow(user ? user->Type : 0);
    // A reused row shows its own person's request state, not the previous person's.
    followBtn->setUserInteractionEnabled(!isFollowing());
    setNeedsLayout();
}

void RZHotworkFamousCell::setWorks(const std::vector<std::shared_ptr<RZWorkList>>& works)
{
    m_works = works;
    // Every tile is emptied before the new works go in, so a shorter list leaves nothing of the
    // last one: two works after four show tiles 0 and 1 and keep 2 and 3 hidden. Works past the
    // fourth stay in m_works without a tile.
    for (auto& v : m_imageViews) {
        v->setHidden(true);
        UIImageViewWebCache::setImageWithURL(v, std::nullopt, nullptr, ImageLoadOptions {});
    }
    for (size_t i = 0; i < works.size() && i < m_imageViews.size(); ++i) {
        m_imageViews[i]->setHidden(false);
        UIImageViewWebCache::setImageWithURL(m_imageViews[i], works[i] ? works[i]->Thumbnail : std::nullopt, nullptr, ImageLoadOptions {});
    }
}

// Turns a follow code into the button's look: 0 and 2 offer to follow, 1 is followed, 3 is mutual,
// -1 hides the button. Any other code uncovers the button but leaves the look it had. Only the row
// changes here; the person's Type is written in followPerson.
void RZHotworkFamousCell::setIsFollow(int64_t code)
{
    m_isFollow = code;
    if (code == -1) {
        followBtn->setHidden(true);
        return;
    }
    followBtn->setHidden(false);
    if (code == 0 || code == 2) {
        followBtn->setTitle(std::string("关注"), UIControlStateNormal);
        followBtn->setBackgroundColor(UIColor::whiteColor());
        followBtn->setTitleColor(rgb(254, 36, 84), UIControlStateNormal);
        followBtn->setImage(UIImage::imageNamed("follow_btn"), UIControlStateNormal);
        followBtn->setImageEdgeInsets(UIEdgeInsetsMake(0, 0, 0, 10));
    } else if (code == 1 || code == 3) {
        followBtn->setTitle(std::string(code == 1 ? "已关注" : "互相关注"), UIControlStateNormal);
        followBtn->setBackgroundColor(rgb(219, 218, 223));
        followBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        followBtn->setImage(UIImage::imageNamed(code == 1 ? "follower_btn" : "mutual follow_btn"), UIControlStateNormal);
        followBtn->setImageEdgeInsets(UIEdgeInsetsMake(0, 0, 0, 4));
    }
}

// Asks about the person shown, not about this cell, so a row that is given the same object during
// the request finds it too.
bool RZHotworkFamousCell::isFollowing() const { return m_famous && following().count(m_famous.get()) > 0; }

void RZHotworkFamousCell::watchUser()
{
    auto d = delegate.lock();
    if (d && m_famous)
        d->hotworkFamousCellDidSelectedTopicWithUser(*this, m_famous->User);
}

void RZHotworkFamousCell::click(int64_t tag)
{
    if (auto d = delegate.lock())
        d->hotworkFamousCell(*this, tag, m_works);
}

void RZHotworkFamousCell::followPerson()
{
    auto record = RZUserInfoModel::takeUserToken();
    if (!record || !record->isSignedIn()) {
        watchUser();
        return;
    }
    auto famous = m_famous;
    auto user = famous ? famous->User : nullptr;
    // The disabled button covers only the row that was tapped; this check also stops a second
    // request from another row with the same person, or from a direct call.
    if (!user || isFollowing())
        return;
    // ID wins unless it is 0; then Id is sent.
    const int64_t userId = user->ID != 0 ? user->ID : user->Id;
    // The new code comes from the code at the tap; no second request goes out for this row until
    // the answer is in.
    const int64_t before = user->Type;
    auto p = LXMutableDictionary::dictionary();
    p->setObject(Json(userId), "userid");
    const std::string path = RZFollowRelation::pathForTap(before);
    // Marked before the request goes out, so that even an immediate answer finds the entry to
    // erase.
    following().insert(famous.get());
    followBtn->setUserInteractionEnabled(false);
    std::weak_ptr<RZHotworkFamousCell> weak = self<RZHotworkFamousCell>();
    // Both outcomes end here, and both drop the mark, or the person could not be followed again. A
    // code means success and is kept in the model even when the cell is gone, so a later setFamous
    // shows it. Without a code, Type and the button's look stay as they were.
    auto finish = [weak, famous](std::optional<int64_t> code) {
        following().erase(famous.get());
        if (code)
            famous->User->Type = *code;
        auto cell = weak.lock();
        if (!cell)
            return;
        // The row may show someone else by now; only its own person's row changes.
        if (cell->m_famous == famous) {
            cell->followBtn->setUserInteractionEnabled(true);
            if (code)
                cell->setIsFollow(*code);
        }
    };
    RZNetWorkTool::rzPostWithURL(RZServiceConfig::socialBase() + path, p,
        [finish, before](const Json&) { finish(RZFollowRelation::codeAfterChange(before)); },
        [finish](const RZFailure&) {
            Log::debug("recommended person: the follow request failed");
            finish(std::nullopt);
        });
}

void RZHotworkFamousCell::layoutSubviews()
{
    UICollectionViewCell::layoutSubviews();
    // Sizes scale with s while the side margins of 10 stay fixed. At W = 320 the avatar ends at x
    // 46, the introduction runs from 56 to 235 and the button from 244 to 310, so those two do not
    // meet. The radii are half the heights, which makes the avatar a circle and rounds the
    // button's ends fully.
    const CGFloat W = screenWidth(), s = W / 320;
    iconImageView->setFrame(CGRectMake(10, 10 * s, 36 * s, 36 * s));
    iconImageView->layer()->setCornerRadius(18 * s);
    iconImageView->setClipsToBounds(true);
    const CGFloat right = CGRectGetMaxX(iconImageView->frame());
    nameLabel->setFrame(CGRectMake(right + 10, 13 * s, contentView()->bounds().size.width - 43 * s, 14 * s));
    descriptionLabel->setFrame(CGRectMake(right + 10, 32 * s, W - 85 * s - right - 10, 11 * s));
    followBtn->setFrame(CGRectMake(W - 76 * s, 15 * s, 66 * s, 24 * s));
    followBtn->layer()->setCornerRadius(12 * s);
    contentView()->setBackgroundColor(UIColor::whiteColor());
}
