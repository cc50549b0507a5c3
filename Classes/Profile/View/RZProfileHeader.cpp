/*
 * Builds the profile header once, then updates it from whatever the setters are given. create
 * makes the subviews and ends with setType(0), so the header starts as an own page; setType and
 * layoutSubviews both go through layoutTabs to place the tabs. Taps leave through report with the
 * sender's tag, except on the follow button, whose network call swaps the button for a spinner and
 * feeds the new code back into setRelationshipType. setType belongs before setRelationshipType,
 * because setType(1) shows the follow button that code -1 hides.
 */
#include <Profile/View/RZProfileHeader.h>

#include <Foundation/Log.h>
#include <Main/Category/UIColorCategory.h>
#include <Main/Category/UIImage+Category.h>
#include <Main/Category/UIView+Category.h>
#include <Main/Category/UIView+GestureRecognizer.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/View/RZButton.h>
#include <QuartzCore/CALayer.h>
#include <Relationship/Model/RZFollowRelation.h>
#include <UIKit/UIActivityIndicatorView.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGestureRecognizer.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <WebImage/UIImageViewWebCache.h>

namespace {

constexpr const char* kFont = "FZLanTingHei-L-GBK";

// Scale against a width of 320 points: 1 on a 320-point screen, 375 / 320 = 1.171875 on a
// 375-point one, where s * 140 becomes about 164. It reads the screen, not the header, so centring
// is done with bounds instead.
CGFloat k() { return UIScreen::mainScreen()->bounds().size.width / 320; }

std::shared_ptr<UIColor> hex(const char* text) { return UIColorCategory::colorWithHexString(std::string_view(text)); }

// Near-black: each channel 171/65025, at the given alpha.
std::shared_ptr<UIColor> nearBlack(CGFloat alpha)
{
    // Comes to about 0.0026 on the colour's 0 to 1 range, so the visible shades of grey come from
    // the alpha.
    const CGFloat c = 171 / 65025.0;
    return UIColor::colorWithRed(c, c, c, alpha);
}

// The word is drawn into a picture, which leaves the button's title free for the count. Only
// selectable tabs get a look for the selected state.
std::shared_ptr<RZButton> makeTab(const char* label, long tag, bool line, bool selectable)
{
    auto b = RZButton::initWithFrame(CGRectZero);
    b->setTag(tag);
    b->setHaveLine(line);
    b->titleLabel()->setFont(UIFont::fontWithName(kFont, 16));
    b->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
    auto picture = UIImageCategory::imageFromText({ label }, 11, UIColor::blackColor(), nullptr, nullptr);
    b->setImage(picture, UIControlStateNormal);
    if (selectable) {
        b->setTitleColor(UIColor::blackColor(), UIControlStateSelected);
        b->setImage(picture, UIControlStateSelected);
    }
    return b;
}

} // namespace

std::shared_ptr<RZProfileHeader> RZProfileHeader::create(CGRect frame)
{
    // Setup waits until a shared pointer owns the object, since stupSubViews asks for self to hand
    // out as the action target.
    auto header = makeObject<RZProfileHeader>(frame);
    header->stupSubViews();
    return header;
}

void RZProfileHeader::stupSubViews()
{
    setBackgroundColor(UIColor::whiteColor());
    auto me = self<RZProfileHeader>();
    // Looked up once: every dequeue sets the user again.
    m_headPicture = UIImage::imageNamed("head_pic");
    m_malePicture = UIImage::imageNamed("male");
    m_femalePicture = UIImage::imageNamed("female");

    iconImageView = UIImageView::create();
    // Image views ignore touches by default, so without this the avatar's tap recognizer would not
    // fire.
    iconImageView->setUserInteractionEnabled(true);
    iconImageView->setTag(0);
    UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*iconImageView, me, &RZProfileHeader::clickLabel, 1);
    addSubview(iconImageView);

    // Added before sexImageView so that the coloured disc lies behind the symbol.
    sexShdowView = UIView::create();
    sexShdowView->setBackgroundColor(hex("#30abfb"));
    addSubview(sexShdowView);

    sexImageView = UIImageView::create();
    sexImageView->setContentMode(UIViewContentModeCenter);
    sexImageView->setBackgroundColor(UIColor::clearColor());
    sexImageView->setImage(m_malePicture);
    addSubview(sexImageView);

    nameLabel = UILabel::create();
    nameLabel->setBackgroundColor(UIColor::clearColor());
    nameLabel->setFont(UIFont::fontWithName(kFont, 16));
    nameLabel->setTextAlignment(NSTextAlignmentCenter);
    addSubview(nameLabel);

    noteLabel = UILabel::create();
    noteLabel->setTextColor(nearBlack(0.2));
    noteLabel->setFont(UIFont::fontWithName(kFont, 11));
    noteLabel->setBackgroundColor(UIColor::clearColor());
    noteLabel->setTextAlignment(NSTextAlignmentCenter);
    // Stands only until the first setUser, which replaces it in both of its branches.
    noteLabel->setText(std::string("人生就是做减法,吃一顿少一顿"));
    addSubview(noteLabel);

    editBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    editBtn->setTag(1);
    editBtn->setTitle(std::string("编辑个人资料"), UIControlStateNormal);
    editBtn->setTitleColor(nearBlack(0.5), UIControlStateNormal);
    editBtn->setTitleColor(nearBlack(0.1), UIControlStateHighlighted);
    editBtn->titleLabel()->setFont(UIFont::fontWithName(kFont, 12));
    editBtn->addTarget(me, &RZProfileHeader::click, UIControlEventTouchUpInside);
    addSubview(editBtn);

    followingBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    followingBtn->setTag(6);
    followingBtn->setTitle(std::string("关注"), UIControlStateNormal);
    followingBtn->setTitleColor(nearBlack(0.5), UIControlStateNormal);
    followingBtn->setTitleColor(nearBlack(0.1), UIControlStateHighlighted);
    followingBtn->titleLabel()->setFont(UIFont::fontWithName(kFont, 13));
    followingBtn->addTarget(me, &RZProfileHeader::follow, UIControlEventTouchUpInside);
    addSubview(followingBtn);

    worksBtn = makeTab("作品", 2, true, true);
    worksBtn->addTarget(me, &RZProfileHeader::workClick, UIControlEventTouchUpInside);
    // Works starts selected without a tap, so nothing is reported. selectedBtn has to match,
    // because workClick uses it to find the tab to deselect.
    worksBtn->setSelected(true);
    selectedBtn = worksBtn;
    addSubview(worksBtn);
    trashBtn = makeTab("草稿", 3, true, true);
    trashBtn->addTarget(me, &RZProfileHeader::workClick, UIControlEventTouchUpInside);
    addSubview(trashBtn);
    fansBtn = makeTab("粉丝", 4, true, false);
    fansBtn->addTarget(me, &RZProfileHeader::click, UIControlEventTouchUpInside);
    addSubview(fansBtn);
    attentionBtn = makeTab("关注", 5, false, false);
    attentionBtn->addTarget(me, &RZProfileHeader::click, UIControlEventTouchUpInside);
    addSubview(attentionBtn);

    // A starting size only: layoutSubviews takes the width from the drafts tab and puts the bar at
    // the bottom edge.
    arrowImageView = UIImageView::create(CGRectMake(0, 0, k() * 10, 4));
    arrowImageView->setBackgroundColor(hex("#fe2454"));
    addSubview(arrowImageView);

    // Comes last because it touches the buttons, the tabs and the bar, which must exist by now.
    setType(0);
}

// Made on the first follow tap, so a header whose button is not used carries no spinner. Stopping
// it also hides it, so callers need no separate hide.
std::shared_ptr<UIActivityIndicatorView> RZProfileHeader::ac()
{
    if (!m_ac) {
        m_ac = UIActivityIndicatorView::create(UIActivityIndicatorViewStyleGray);
        m_ac->setHidesWhenStopped(true);
        addSubview(m_ac);
    }
    return m_ac;
}

void RZProfileHeader::setType(int64_t t)
{
    // Stored even when it is neither 0 nor 1, but then visibility, borders and tab frames stay as
    // they were.
    type = t;
    if (t != 0 && t != 1)
        return;
    const bool own = t == 0;
    editBtn->setHidden(!own);
    trashBtn->setHidden(!own);
    arrowImageView->setHidden(!own);
    followingBtn->setHidden(own);
    const CGFloat s = k(), W = bounds().size.width;
    auto button = own ? editBtn : followingBtn;
    // The x of 0 is replaced by the centring on the next line. A radius of half the height gives
    // the button round ends.
    button->setFrame(CGRectMake(0, s * 140, s * 91, s * 23));
    UIViewCategory::setCenterX(*button, W / 2);
    button->layer()->setCornerRadius(s * 23 / 2);
    if (own) {
        button->layer()->setBorderWidth(1.5);
        button->layer()->setBorderColor(nearBlack(0.3)->CGColor());
    } else {
        button->setClipsToBounds(true);
        button->layer()->setBorderWidth(1.0);
        button->layer()->setBorderColor(UIColorCategory::colorWithHexString(std::string_view("#ababab"))->colorWithAlphaComponent(0.3)->CGColor());
    }
    // The number of visible tabs depends on type, so they are placed again at once instead of at
    // the next layout pass.
    layoutTabs();
}

// Splits the full width among the visible tabs. At W = 375, type 1 gives three tabs of 125 at 0,
// 125 and 250; type 0 gives four of 93.75 at 0, 93.75, 187.5 and 281.25. Other types leave the
// frames alone.
void RZProfileHeader::layoutTabs()
{
    const CGFloat s = k(), W = bounds().size.width;
    const CGFloat y = s * 180, h = s * 40;
    if (type == 1) {
        worksBtn->setFrame(CGRectMake(0, y, W / 3, h));
        fansBtn->setFrame(CGRectMake(W / 3, y, W / 3, h));
        attentionBtn->setFrame(CGRectMake(2 * W / 3, y, W / 3, h));
    } else if (type == 0) {
        worksBtn->setFrame(CGRectMake(0, y, W / 4, h));
        trashBtn->setFrame(CGRectMake(W / 4, y, W / 4, h));
        fansBtn->setFrame(CGRectMake(W / 2, y, W / 4, h));
        attentionBtn->setFrame(CGRectMake(3 * W / 4, y, W / 4, h));
    }
}

// Accepts null: the avatar falls back to the placeholder, the name is cleared, the badge hides and
// the default sentence appears. The user is kept because follow takes the id to send from it.
void RZProfileHeader::setUser(const std::shared_ptr<RZUser>& u)
{
    user = u;
    // UserAvatar wins over HeadPhoto, as Name does over Nickname. The test is for presence, so an
    // empty string still counts as a value.
    const auto avatar = u ? (u->UserAvatar ? u->UserAvatar : u->HeadPhoto) : std::nullopt;
    UIImageViewWebCache::setImageWithURL(iconImageView, avatar, m_headPicture);
    nameLabel->setText(u ? (u->Name ? u->Name : u->Nickname) : std::nullopt);
    // Only 1 and 2 have a badge. Both of its parts are shown again explicitly, since an earlier
    // user may have left them hidden.
    const int64_t sex = u ? u->sex : 0;
    if (sex == 1 || sex == 2) {
        sexImageView->setHidden(false);
        sexShdowView->setHidden(false);
        sexImageView->setImage(sex == 1 ? m_malePicture : m_femalePicture);
        sexShdowView->setBackgroundColor(hex(sex == 1 ? "#2399e6" : "#fe2454"));
    } else {
        sexImageView->setHidden(true);
        sexShdowView->setHidden(true);
    }
    if (u && u->Introduction && !u->Introduction->empty())
        noteLabel->setText(u->Introduction);
    else
        noteLabel->setText(std::string("这个人很懒,什么都没有写~"));
}

// Written for both states because this tab can be selected, and the number must read the same
// either way.
void RZProfileHeader::setWorkCount(int64_t count)
{
    worksBtn->setTitle(std::to_string(count), UIControlStateNormal);
    worksBtn->setTitle(std::to_string(count), UIControlStateSelected);
}

void RZProfileHeader::setTrashCount(int64_t count)
{
    trashBtn->setTitle(std::to_string(count), UIControlStateNormal);
    trashBtn->setTitle(std::to_string(count), UIControlStateSelected);
}

// A missing count shows as 0. The normal state is enough, because workClick, which selects tabs,
// is not wired to this one.
void RZProfileHeader::setFollowerCount(const std::optional<int64_t>& count) { fansBtn->setTitle(std::to_string(count.value_or(0)), UIControlStateNormal); }

void RZProfileHeader::setFollowingCount(const std::optional<int64_t>& count)
{
    attentionBtn->setTitle(std::to_string(count.value_or(0)), UIControlStateNormal);
}

// Turns a relation code into the button's look: 0 and 2 offer to follow, 1 shows followed, 3 shows
// mutual. The code is stored before the switch, so follow starts from the latest one even after an
// early return.
void RZProfileHeader::setRelationshipType(int64_t code)
{
    // Needed after a follow call, which hid the button; code -1 hides it again below.
    followingBtn->setHidden(false);
    relationshipType = code;
    struct Look {
        const char* title;
        std::shared_ptr<UIColor> titleColour;
        std::shared_ptr<UIColor> background;
        const char* image;
        CGFloat right;
    };
    Look look;
    switch (code) {
    case -1:
        followingBtn->setHidden(true);
        return;
    case 0:
    case 2:
        look = { "关注", hex("#fe2454"), UIColor::whiteColor(), "follow_btn", 10 };
        break;
    case 1:
        look = { "已关注", UIColor::whiteColor(), hex("#dbdadf"), "follower_btn", 4 };
        break;
    case 3:
        look = { "互相关注", UIColor::whiteColor(), hex("#dbdadf"), "mutual follow_btn", 4 };
        break;
    // An unknown code keeps the previous title, colours and picture, though the button is visible
    // and the code is stored.
    default:
        return;
    }
    followingBtn->setTitle(std::string(look.title), UIControlStateNormal);
    followingBtn->setTitleColor(look.titleColour, UIControlStateNormal);
    followingBtn->setBackgroundColor(look.background);
    followingBtn->setImage(UIImage::imageNamed(look.image), UIControlStateNormal);
    followingBtn->setImageEdgeInsets(UIEdgeInsetsMake(0, 0, 0, look.right));
}

// The bar jumps without animation. Taps are switched back on because workClick turns them off for
// the tab it selects.
void RZProfileHeader::setReSuiss(bool)
{
    UIViewCategory::setX(*arrowImageView, 0);
    trashBtn->setUserInteractionEnabled(true);
}

// The delegate is held weakly, so a tap after it is gone does nothing.
void RZProfileHeader::report(int64_t index)
{
    if (auto d = delegate.lock())
        d->profileHeaderSelectedWithIndex(self<RZProfileHeader>(), index);
}

void RZProfileHeader::workClick(const std::shared_ptr<RZButton>& sender)
{
    if (!sender)
        return;
    // The selected tab takes no taps, so the one left behind must be enabled again here or it
    // could not be chosen later.
    if (auto previous = selectedBtn.lock()) {
        previous->setSelected(false);
        previous->setUserInteractionEnabled(true);
    }
    sender->setSelected(true);
    selectedBtn = sender;
    // Read before the animation starts. On an own page with W = 375, going from works to drafts
    // moves the bar's centre from 46.875 to 140.625.
    const CGFloat centre = sender->center().x;
    auto bar = arrowImageView;
    UIView::animateWithDuration(0.4, [bar, centre] { UIViewCategory::setCenterX(*bar, centre); });
    // Keeps a second tap on the same tab from reporting it again.
    sender->setUserInteractionEnabled(false);
    report(sender->tag());
}

void RZProfileHeader::click(const std::shared_ptr<UIButton>& sender)
{
    if (sender)
        report(sender->tag());
}

// A recognizer without a view reports 0, which is also the avatar's tag.
void RZProfileHeader::clickLabel(UIGestureRecognizer& tap)
{
    auto view = tap.view();
    report(view ? view->tag() : 0);
}

void RZProfileHeader::follow()
{
    if (!user)
        return;
    auto p = LXMutableDictionary::dictionary();
    // ID is sent unless it is 0, in which case Id is used.
    p->setObject(Json(user->ID != 0 ? user->ID : user->Id), "userid");
    // Fixed at the tap, so the request path and the resulting code start from the same relation
    // even if relationshipType is set during the call.
    const int64_t codeAtTap = relationshipType;
    // Hiding the button blocks a second request while one is running; the spinner takes its place.
    followingBtn->setHidden(true);
    auto spinner = ac();
    spinner->setFrame(followingBtn->frame());
    spinner->setCenter(followingBtn->center());
    spinner->startAnimating();
    // The call keeps the header alive until its answer arrives.
    auto me = self<RZProfileHeader>();
    RZNetWorkTool::rzPostWithURL(RZServiceConfig::socialBase() + RZFollowRelation::pathForTap(codeAtTap), p,
        [me, codeAtTap](const Json&) {
            me->ac()->stopAnimating();
            const int64_t code = RZFollowRelation::codeAfterChange(codeAtTap);
            // Also brings the button back, unless the new code is -1. The delegate is told
            // afterwards, when the header already shows the new relation.
            me->setRelationshipType(code);
            if (auto d = me->delegate.lock())
                d->profileHeaderChangeRelationshipType(me, code);
        },
        [me](const RZFailure& failure) {
            Log::info("follow change failed", Json { { "error", failure.description() } });
            me->ac()->stopAnimating();
            // The relation was not changed, so showing the button again restores the look from
            // before the tap.
            me->followingBtn->setHidden(false);
        });
}

// Sets the sizes for the current bounds, which may differ from those setType saw during creation.
// With W = 320 and s = 1 the avatar spans x 128.5 to 191.5 and y 24 to 87.
void RZProfileHeader::layoutSubviews()
{
    UICollectionReusableView::layoutSubviews();
    const CGFloat s = k(), W = bounds().size.width, H = bounds().size.height;
    iconImageView->setFrame(CGRectMake(0, s * 24, s * 63, s * 63));
    UIViewCategory::setCenterX(*iconImageView, W / 2);
    iconImageView->layer()->setCornerRadius(s * 63 / 2);
    iconImageView->setClipsToBounds(true);
    iconImageView->layer()->setBorderWidth(3);
    iconImageView->layer()->setBorderColor(hex("#e0e0e0")->CGColor());

    // Lies over the avatar's lower right edge: at s = 1 it starts at x 174 and y 87 - 15 = 72, 15
    // points square.
    const CGRect badge = CGRectMake(s * 174, CGRectGetMaxY(iconImageView->frame()) - s * 15, s * 15, s * 15);
    // A view's frame is not reliable under a transform, so the scale comes off before the frame is
    // set. Put back, it shrinks the symbol to 12 of the disc's 15 points around the same centre.
    sexImageView->setTransform(CGAffineTransformIdentity);
    sexImageView->setFrame(badge);
    sexImageView->setTransform(CGAffineTransformMakeScale(0.8, 0.8));
    sexShdowView->setFrame(badge);
    sexShdowView->layer()->setCornerRadius(badge.size.height / 2);

    nameLabel->setFrame(CGRectMake(0, s * 99, W, 17));
    noteLabel->setFrame(CGRectMake(0, s * 122, W, 13));

    auto action = type == 1 ? followingBtn : editBtn;
    action->setFrame(CGRectMake(action->frame().origin.x, s * 140, s * 91, s * 23));
    UIViewCategory::setCenterX(*action, W / 2);
    layoutTabs();

    // x is read back and kept, so a layout pass does not undo the place workClick gave the bar.
    CGRect bar = arrowImageView->frame();
    bar.size.width = trashBtn->frame().size.width;
    bar.size.height = 4;
    bar.origin.y = H - 4;
    arrowImageView->setFrame(bar);
}

void RZProfileHeader::drawRect(CGRect rect)
{
    auto ctx = UIGraphicsGetCurrentContext();
    const double w = rect.size.width, h = rect.size.height;
    CGContextMoveToPoint(ctx, 0, h);
    CGContextAddLineToPoint(ctx, w, h);
    CGContextSetLineWidth(ctx, 0.5);
    CGContextSetRGBStrokeColor(ctx, 171 / 255.0, 171 / 255.0, 171 / 255.0, 1);
    CGContextSetLineCap(ctx, kCGLineCapButt);
    CGContextStrokePath(ctx);
}
