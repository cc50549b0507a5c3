/*
 * Lays out and fills a person row and runs its follow button, while subclasses supply the record
 * through virtual hooks. The constructor creates no views, so stupSubViews() must run once before
 * fill() or layout, which use them unchecked. A tap on the button goes through attention(), which
 * locks the record, posts the change, writes the new code into the record on success and reloads
 * the table. The lock is a process-wide set of record addresses that fill() consults, so it
 * follows the record rather than the row.
 */
#include <Relationship/View/RZPersonCell.h>

#include <Foundation/Log.h>
#include <Main/Category/UIView+GestureRecognizer.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Model/RZUser.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Relationship/Controller/RZSignInPrompt.h>
#include <Relationship/Model/RZFollowRelation.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITableView.h>
#include <WebImage/UIImageViewWebCache.h>

#include <set>

namespace {

std::shared_ptr<UIColor> rgb(double r, double g, double b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }
std::shared_ptr<UIFont> lanTing(double size)
{
    auto f = UIFont::fontWithName("FZLanTingHei-L-GBK", size);
    return f ? f : UIFont::systemFontOfSize(size);
}

// The records whose follow request is under way, process-wide: a row reused for such a record keeps
// its button closed until the answer.
std::set<const void*>& runningRequests()
{
    // Holds addresses purely as identities; they are compared and never dereferenced.
    static std::set<const void*> running;
    return running;
}

} // namespace

RZPersonCell::RZPersonCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
}

// Creates the views and wires their taps; frames follow in layoutSubviews(). It needs the row to
// be owned by a shared pointer already, as it asks for one to itself.
void RZPersonCell::stupSubViews()
{
    auto me = self<RZPersonCell>();
    iconView = UIImageView::create();
    iconView->setImage(UIImage::imageNamed("head_pic"));
    iconView->setUserInteractionEnabled(true);
    UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*iconView, me, &RZPersonCell::click, 1);

    nameLabel = UILabel::create();
    nameLabel->setText(std::string("打哈丢儿~"));
    nameLabel->setUserInteractionEnabled(true);
    nameLabel->setFont(lanTing(15));
    UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*nameLabel, me, &RZPersonCell::click, 1);

    attentionBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    attentionBtn->titleLabel()->setFont(lanTing(10));
    attentionBtn->layer()->setBorderWidth(1);
    attentionBtn->layer()->setBorderColor(rgb(219, 218, 223)->CGColor());
    // The row owns the button and with it this action, so a strong capture would keep the row
    // alive for good.
    std::weak_ptr<RZPersonCell> weak = me;
    attentionBtn->addAction([weak](UIControl&) {
        if (auto cell = weak.lock())
            cell->attention();
    }, UIControlEventTouchUpInside);

    contentView()->addSubview(iconView);
    contentView()->addSubview(nameLabel);
    contentView()->addSubview(attentionBtn);
}

void RZPersonCell::layoutSubviews()
{
    // The base class sizes the content view, so it goes first and the bounds read below are
    // current.
    UITableViewCell::layoutSubviews();
    const double W = UIScreen::mainScreen()->bounds().size.width;
    const CGRect c = contentView()->bounds();
    iconView->setFrame(CGRectMake(10, 8.5, 36, 36));
    iconView->layer()->setCornerRadius(18);
    iconView->layer()->setMasksToBounds(true);
    iconView->layer()->setBorderWidth(1.5);
    iconView->layer()->setBorderColor(UIColor::whiteColor()->CGColor());
    // The name's width scales with the screen so that it stops short of the button: at 320 points
    // it runs from 57 to 237, and the button starts at 244 when the content view is equally wide.
    // The y values given here and for the button are replaced by the centring that follows.
    nameLabel->setFrame(CGRectMake(57, 12, 180 * W / 320, 18));
    nameLabel->setCenter(CGPointMake(nameLabel->center().x, c.size.height / 2));
    attentionBtn->setFrame(CGRectMake(c.size.width - 76, 0, 66, 24));
    attentionBtn->setCenter(CGPointMake(attentionBtn->center().x, c.size.height / 2));
    attentionBtn->layer()->setCornerRadius(12);
}

void RZPersonCell::drawRect(CGRect)
{
    auto c = UIGraphicsGetCurrentContext();
    if (!c)
        return;
    const CGFloat w = bounds().size.width, h = bounds().size.height;
    CGContextSetLineWidth(c, 0.5);
    CGContextSetLineCap(c, kCGLineCapButt);
    CGContextSetStrokeColorWithColor(c, rgb(171, 171, 171)->CGColor());
    CGContextMoveToPoint(c, 57, h - 0.25);
    // A 0.5-point line centred 0.25 above the bottom edge lies fully inside the row. It starts at
    // 57, the nickname's left edge.
    CGContextAddLineToPoint(c, w, h - 0.25);
    CGContextStrokePath(c);
}

void RZPersonCell::fill()
{
    auto user = rowUser();
    UIImageViewWebCache::setImageWithURL(iconView, user ? user->HeadPhoto : std::nullopt, UIImage::imageNamed("head_pic"));
    // A missing nickname becomes an empty text, which clears the name of the record shown before.
    nameLabel->setText(user && user->Nickname ? user->Nickname : std::optional<std::string>(std::string()));
    // Has to precede showRelation(): code -1 hides the button and no other code shows it again, so
    // a reused row would otherwise stay without one.
    attentionBtn->setHidden(false);
    showRelation(relationCode());
    attentionBtn->setEnabled(!isRequestRunning());
    setNeedsDisplay();
}

// Picks title, colours, icon and inset for a code and applies them together. Code 2 looks like 0,
// so the button still offers to follow. The right inset moves the icon away from the title, 10
// points for the short title and 4 for the longer ones.
void RZPersonCell::showRelation(int64_t code)
{
    struct Look {
        const char* title;
        std::shared_ptr<UIColor> titleColor, background;
        const char* image;
        double rightInset;
    };
    Look look;
    switch (code) {
    case -1:
        attentionBtn->setHidden(true);
        return;
    case 0:
    case 2:
        look = { "关注", rgb(254, 36, 84), UIColor::whiteColor(), "follow_btn", 10 };
        break;
    case 1:
        look = { "已关注", UIColor::whiteColor(), rgb(219, 218, 223), "follower_btn", 4 };
        break;
    case 3:
        look = { "互相关注", UIColor::whiteColor(), rgb(219, 218, 223), "mutual follow_btn", 4 };
        break;
    default:
        return;
    }
    attentionBtn->setTitle(std::string(look.title), UIControlStateNormal);
    attentionBtn->setTitleColor(look.titleColor, UIControlStateNormal);
    attentionBtn->setBackgroundColor(look.background);
    attentionBtn->setImage(UIImage::imageNamed(look.image), UIControlStateNormal);
    attentionBtn->setImageEdgeInsets(UIEdgeInsetsMake(0, 0, 0, look.rightInset));
}

void RZPersonCell::click()
{
    if (auto user = rowUser())
        reportUser(user);
}

bool RZPersonCell::isRequestRunning() const
{
    const void* key = recordKey();
    // A row without a record has a null key and counts as idle.
    return key && runningRequests().count(key);
}

// Sends one follow change for the record shown. Missing record, missing user or a running request
// end it silently, before the sign-in check, so these cases never prompt.
void RZPersonCell::attention()
{
    const void* key = recordKey();
    auto user = rowUser();
    if (!key || !user || isRequestRunning())
        return;
    if (!RZSignInPrompt::isSignedIn()) {
        if (signInNeeded)
            signInNeeded();
        return;
    }
    // Path and resulting code both derive from this value, so they stay consistent even if the
    // record's code changes before the answer.
    const int64_t codeAtTap = relationCode();
    auto p = LXMutableDictionary::dictionary();
    // Id is sent unless it is 0; then ID takes its place.
    p->setObject(Json(user->Id != 0 ? user->Id : user->ID), "userid");
    runningRequests().insert(key);
    attentionBtn->setEnabled(false);
    // The answer holds the row (and through it the record) until it has run; the table only weakly.
    auto me = self<RZPersonCell>();
    auto write = relationWriter();
    std::weak_ptr<UITableView> table = tableView();
    // Shared ending for success and failure. It also captures the writer, which keeps the record
    // alive, so its address cannot pass to another record while it is in the set.
    auto finish = [me, key, table, write] {
        // The entry goes before the reload, because a row refilled by it asks isRequestRunning()
        // and would keep its button disabled. Without a table nothing refills the row, so its
        // button is enabled directly.
        runningRequests().erase(key);
        if (auto t = table.lock())
            t->reloadData();
        else
            me->attentionBtn->setEnabled(true);
    };
    RZNetWorkTool::rzPostWithURL(RZServiceConfig::socialBase() + RZFollowRelation::pathForTap(codeAtTap), p,
        [write, codeAtTap, finish](const Json&) {
            // The code is written before finish(), so that the reload shows the new look. On
            // failure nothing is written and the old look remains.
            write(RZFollowRelation::codeAfterChange(codeAtTap));
            finish();
        },
        [finish](const RZFailure& failure) {
            Log::info("follow change failed", Json { { "error", failure.description() } });
            finish();
        });
}
